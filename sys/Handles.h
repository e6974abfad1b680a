/*
 * Ties each kind of handle, key, shell item list, GDI object, menu, device context, selection and
 * COM pointer to a scope. One move-only template, TUniqueHandle, does the owning. A traits struct
 * supplies each kind's invalid value and its release call, so a handle is released only when it
 * differs from that value. The window DC, selection and COM classes are separate because their
 * release needs a second value or a method call.
 */
#pragma once
// Small owners for the handles the program opens, so that each is released on every path.
#include <windows.h>
#include <shlobj.h>
#include <utility>

template <class T, class Traits>
class TUniqueHandle {
public:
  TUniqueHandle() = default;
  explicit TUniqueHandle(T h) : h_(h) {}
  ~TUniqueHandle() { Reset(); }
  TUniqueHandle(const TUniqueHandle&) = delete;
  TUniqueHandle& operator=(const TUniqueHandle&) = delete;
  // A moved-from owner holds the invalid value and will not close anything.
  TUniqueHandle(TUniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  TUniqueHandle& operator=(TUniqueHandle&& o) noexcept {
    // The guard keeps a self-move from closing the handle it is about to keep.
    if (this != &o) { Reset(); h_ = std::exchange(o.h_, Traits::Invalid()); }
    return *this;
  }
  T Get() const { return h_; }
  // Closes any held handle first and then gives out its address, for calls that return a handle
  // through an out-parameter.
  T* Put() { Reset(); return &h_; }
  bool Valid() const { return h_ != Traits::Invalid(); }
  explicit operator bool() const { return Valid(); }
  // Only a valid handle is closed; passing an invalid one merely empties the owner.
  void Reset(T h = Traits::Invalid()) {
    if (Valid()) Traits::Close(h_);
    h_ = h;
  }
  // Gives the handle up without closing it; the caller owns it from then on.
  T Release() { return std::exchange(h_, Traits::Invalid()); }

private:
  T h_ = Traits::Invalid();
};

struct TKernelHandleTraits {
  // CreateFile and FindFirstFile report failure as INVALID_HANDLE_VALUE rather than NULL.
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct TTokenHandleTraits {  // OpenProcessToken and friends give NULL on failure
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { CloseHandle(h); }
};
struct TFindHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { FindClose(h); }
};
struct TRegKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY h) { RegCloseKey(h); }
};
struct TItemIdListTraits {
  static LPITEMIDLIST Invalid() { return nullptr; }
  static void Close(LPITEMIDLIST p) { CoTaskMemFree(p); }
};
struct TGdiObjectTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  static void Close(HGDIOBJ h) { DeleteObject(h); }
};
struct TMemoryDcTraits {  // CreateCompatibleDC
  static HDC Invalid() { return nullptr; }
  static void Close(HDC h) { DeleteDC(h); }
};
struct TMenuTraits {
  static HMENU Invalid() { return nullptr; }
  static void Close(HMENU h) { DestroyMenu(h); }
};

using TFileHandle = TUniqueHandle<HANDLE, TKernelHandleTraits>;
using TProcessHandle = TUniqueHandle<HANDLE, TTokenHandleTraits>;
using TTokenHandle = TUniqueHandle<HANDLE, TTokenHandleTraits>;
using TFindHandle = TUniqueHandle<HANDLE, TFindHandleTraits>;
using TRegKey = TUniqueHandle<HKEY, TRegKeyTraits>;
using TItemIdList = TUniqueHandle<LPITEMIDLIST, TItemIdListTraits>;
using TGdiObject = TUniqueHandle<HGDIOBJ, TGdiObjectTraits>;
using TMenuHandle = TUniqueHandle<HMENU, TMenuTraits>;
using TMemoryDc = TUniqueHandle<HDC, TMemoryDcTraits>;

// A window's device context (GetDC), released when it goes out of scope.
class TWindowDc {
public:
  explicit TWindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  // GetDC returns NULL on failure, and then nothing is released.
  ~TWindowDc() { if (dc_) ReleaseDC(hwnd_, dc_); }
  TWindowDc(const TWindowDc&) = delete;
  TWindowDc& operator=(const TWindowDc&) = delete;
  HDC Get() const { return dc_; }

private:
  HWND hwnd_;
  HDC dc_;
};

// An object selected into a device context; the one it replaced is selected again at the end.
class TSelection {
public:
  // SelectObject returns the object it replaced. NULL means the selection failed, and then nothing
  // is restored.
  TSelection(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~TSelection() { if (old_) SelectObject(dc_, old_); }
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;

private:
  HDC dc_;
  HGDIOBJ old_;
};

// An IShellFolder (or any COM interface) released when it goes out of scope.
template <class I>
class TComPtr {
public:
  TComPtr() = default;
  ~TComPtr() { if (p_) p_->Release(); }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  I* operator->() const { return p_; }
  // Releases any interface it holds before handing out the slot for a new one.
  I** Put() { if (p_) { p_->Release(); p_ = nullptr; } return &p_; }
  explicit operator bool() const { return p_ != nullptr; }

private:
  I* p_ = nullptr;
};
