#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// The Windows error numbers (winerror.h) a serial port meets, named here so that what is said
// about them is plain code on every platform.
namespace WindowsError {
enum : int {
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    InvalidHandle = 6,
    NotReady = 21,
    BadCommand = 22,
    GenFailure = 31,
    NotSupported = 50,
    BrokenPipe = 109,
    InvalidParameter = 87,
    SemTimeout = 121,
    OperationAborted = 995,
    DeviceNotConnected = 1167,
    DeviceRemoved = 1617,
};
} // namespace WindowsError

// A serial port failure: the code says which step failed, WinCode the operating system's
// error number (-1 when none is known), port the device's name when the port knows it (it
// is not part of the text, which stays the program's own: "WriteFile function failed
// (Error: 5)"). The number is errno on POSIX and Windows' own error number on Windows: two
// different sets of numbers, so the error says which one it carries.
class EComPort : public std::runtime_error
{
public:
    enum class Errors { Posix, Windows };
#ifdef _WIN32
    static constexpr Errors kSystemErrors = Errors::Windows;
#else
    static constexpr Errors kSystemErrors = Errors::Posix;
#endif

    enum Code {
        OpenFailed = 1,
        WriteFailed = 2,
        ReadFailed = 3,
        PurgeFailed = 5,
        SetStateFailed = 7,
        SetTimeoutsFailed = 8,
        SetupFailed = 9,
        ClearErrorFailed = 10,
        ModemStatusFailed = 11,
        NotOpen = 24,
    };

    explicit EComPort(Code code, int winCode = -1, Errors errors = kSystemErrors);

    Code code() const { return m_code; }
    int winCode() const { return m_winCode; }
    Errors errors() const { return m_errors; }
    const std::string &port() const { return m_port; }
    void setPort(std::string port) { m_port = std::move(port); }

    // The line under the port is gone: a hang-up, an I/O error, a device that vanished. The
    // connection cannot go on through this port; any other failure may be the step's alone.
    bool lineLost() const;
    // Whether this error number, of a read, write or purge on an open port, means the line
    // under it is gone.
    static bool meansLineLost(int systemError, Errors errors = kSystemErrors);

    static const char *textOf(Code code);

private:
    Code m_code;
    int m_winCode;
    Errors m_errors;
    std::string m_port;
};
