#pragma once
// Errors that a step of the program raises and a handler may leave uncaught.
// The message is what the default error box shows.
#include <string>

class EError {
public:
  explicit EError(std::wstring sMessage) : Message(std::move(sMessage)) {}
  virtual ~EError() = default;
  std::wstring Message;
};

// Raised by the registry accessor: "Invalid data type for '...'", "Failed to set data for '...'", ...
class ERegistryException : public EError {
  using EError::EError;
};

// Raised by the text-file writers when a file cannot be created, opened or written.
class EInOutError : public EError {
  using EError::EError;
};
