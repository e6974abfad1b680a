#pragma once
// The one entry point for message boxes. Boxes have no owner window.
#include <windows.h>

#include <functional>
#include <string>

namespace ui {

int ShowMessageBox(const std::wstring& sText, const std::wstring& sCaption, UINT style);

// Unit tests answer boxes through this seam; an empty handler restores the real box.
using TMessageBoxHandler = std::function<int(const std::wstring& sText, const std::wstring& sCaption, UINT style)>;
void SetMessageBoxHandler(TMessageBoxHandler handler);

}  // namespace ui
