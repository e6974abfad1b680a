/*
 * Routes message boxes through a replaceable handler held in a function-local static; when it is
 * empty, MessageBoxW with no owner is shown instead.
 */
#include "ui/MessageBox.h"

namespace ui {

namespace {
TMessageBoxHandler& Handler() {
  static TMessageBoxHandler handler;
  return handler;
}
}  // namespace

int ShowMessageBox(const std::wstring& sText, const std::wstring& sCaption, UINT style) {
  if (Handler()) return Handler()(sText, sCaption, style);
  return MessageBoxW(nullptr, sText.c_str(), sCaption.c_str(), style);
}

void SetMessageBoxHandler(TMessageBoxHandler handler) { Handler() = std::move(handler); }

}  // namespace ui
