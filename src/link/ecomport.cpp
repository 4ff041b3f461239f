#include "ecomport.h"

#include <cerrno>
#include <string>

namespace {

std::string messageOf(EComPort::Code code, int winCode)
{
    std::string message = EComPort::textOf(code);
    if (winCode != -1)
        message += " (Error: " + std::to_string(winCode) + ")";
    return message;
}

} // namespace

EComPort::EComPort(Code code, int winCode, Errors errors)
    : std::runtime_error(messageOf(code, winCode)), m_code(code), m_winCode(winCode),
      m_errors(errors)
{
}

bool EComPort::lineLost() const
{
    if (m_code == OpenFailed || m_code == NotOpen)
        return false;
    return meansLineLost(m_winCode, m_errors);
}

bool EComPort::meansLineLost(int systemError, Errors errors)
{
    if (errors == Errors::Posix)
        return systemError == EIO || systemError == ENXIO || systemError == ENODEV;
    // What Windows reports once a USB adapter is pulled out, depending on its driver: the
    // pending call aborted, the device removed or no longer connected, a command it no longer
    // knows, a device that stopped working or is not ready, and access refused to the handle
    // left behind; and a line whose other end closed (a virtual port, Wine's pseudo-terminal).
    switch (systemError) {
    case WindowsError::AccessDenied:
    case WindowsError::NotReady:
    case WindowsError::BadCommand:
    case WindowsError::GenFailure:
    case WindowsError::BrokenPipe:
    case WindowsError::OperationAborted:
    case WindowsError::DeviceNotConnected:
    case WindowsError::DeviceRemoved:
        return true;
    default:
        return false;
    }
}

const char *EComPort::textOf(Code code)
{
    switch (code) {
    case OpenFailed:
        return "Unable to open com port";
    case WriteFailed:
        return "WriteFile function failed";
    case ReadFailed:
        return "ReadFile function failed";
    case PurgeFailed:
        return "PurgeComm function failed";
    case SetStateFailed:
        return "SetCommState function failed";
    case SetTimeoutsFailed:
        return "SetCommTimeouts failed";
    case SetupFailed:
        return "SetupComm function failed";
    case ClearErrorFailed:
        return "ClearCommError function failed";
    case ModemStatusFailed:
        return "GetCommModemStatus function failed";
    case NotOpen:
        return "Port Not Open";
    }
    return "Unknown com port error";
}
