#include <windows.h>

#include <string>

#include "common/code_page.h"
#include "common/system_fault.h"

namespace tovane {

namespace {

// The system's message for `code` in the user's language, on one line and
// without its final full stop; the number follows it for whoever helps the
// shop on the telephone.
std::string MessageOf(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (n > 0 && buffer != nullptr) text.assign(buffer, buffer + n);
  if (buffer != nullptr) LocalFree(buffer);
  for (char16_t& c : text) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  while (!text.empty() && (text.back() == u' ' || text.back() == u'.')) text.pop_back();
  const std::string number = "error " + std::to_string(code);
  if (text.empty()) return "Windows " + number;
  return Utf16ToUtf8(text) + " (" + number + ")";
}

}  // namespace

SystemFault FaultOf(int code) {
  const auto err = static_cast<DWORD>(code);
  SystemFault fault;
  fault.text = MessageOf(err);
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      fault.kind = FaultKind::kNotFound;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_LOGON_FAILURE:
    case ERROR_ACCOUNT_RESTRICTION:
      fault.kind = FaultKind::kNoAccess;
      break;
    case ERROR_DIRECTORY:
      fault.kind = FaultKind::kNotFolder;
      break;
    // A PC that is switched off, not on the network, or does not share the
    // folder: what a \\HOST\SHARE path answers then.
    case ERROR_REM_NOT_LIST:
    case ERROR_BAD_NETPATH:
    case ERROR_NETWORK_BUSY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NET_RESP:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
    case ERROR_BAD_DEV_TYPE:
    case ERROR_BAD_NET_NAME:
    case ERROR_SEM_TIMEOUT:
    case ERROR_NO_NET_OR_BAD_PATH:
    case ERROR_NO_NETWORK:
    case ERROR_CONNECTION_REFUSED:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_NOT_CONNECTED:
      fault.kind = FaultKind::kNetwork;
      break;
    default:
      break;
  }
  return fault;
}

}  // namespace tovane
