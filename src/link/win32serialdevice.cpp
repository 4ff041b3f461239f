#include "win32serialdevice.h"

#include "ecomport.h"

#include <QMetaObject>
#include <QWinEventNotifier>

#include <algorithm>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The driver's queues, as the port has always asked for them.
constexpr DWORD kQueueBytes = 1024;
// What the watch waits for: bytes in the receive queue, and the line's own troubles.
constexpr DWORD kWatchedEvents = EV_RXCHAR | EV_ERR | EV_BREAK;
// A write is ended by the driver's write time-outs; should a driver not keep them, the wait
// gives up this long after them and cancels the write.
constexpr DWORD kWriteGraceMs = 1000;
// A read asks only for bytes already queued and ends at once; should it not, it is cancelled
// after this long.
constexpr DWORD kReadGraceMs = 500;

BYTE byteSizeOf(DataBits bits)
{
    return static_cast<BYTE>(static_cast<int>(bits));
}

BYTE parityOf(ParityBits parity)
{
    switch (parity) {
    case ParityBits::prNone:
        return NOPARITY;
    case ParityBits::prOdd:
        return ODDPARITY;
    case ParityBits::prEven:
        return EVENPARITY;
    case ParityBits::prMark:
        return MARKPARITY;
    case ParityBits::prSpace:
        return SPACEPARITY;
    }
    return NOPARITY;
}

BYTE stopBitsOf(StopBits bits)
{
    switch (bits) {
    case StopBits::sbOneStopBit:
        return ONESTOPBIT;
    case StopBits::sbOne5StopBits:
        return ONE5STOPBITS;
    case StopBits::sbTwoStopBits:
        return TWOSTOPBITS;
    }
    return ONESTOPBIT;
}

DWORD dtrControlOf(DtrControl control)
{
    switch (control) {
    case DtrControl::dtrDisable:
        return DTR_CONTROL_DISABLE;
    case DtrControl::dtrEnable:
        return DTR_CONTROL_ENABLE;
    case DtrControl::dtrHandshake:
        return DTR_CONTROL_HANDSHAKE;
    }
    return DTR_CONTROL_DISABLE;
}

DWORD rtsControlOf(RtsControl control)
{
    switch (control) {
    case RtsControl::rtsDisable:
        return RTS_CONTROL_DISABLE;
    case RtsControl::rtsEnable:
        return RTS_CONTROL_ENABLE;
    case RtsControl::rtsHandshake:
        return RTS_CONTROL_HANDSHAKE;
    case RtsControl::rtsToggle:
        return RTS_CONTROL_TOGGLE;
    }
    return RTS_CONTROL_DISABLE;
}

// A line without modem control refuses to set DTR or RTS: a pseudo-terminal under Wine
// (ERROR_NOT_SUPPORTED), a driver that has no such lines. That is no failure.
bool isModemLineRefusal(DWORD error)
{
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_INVALID_PARAMETER;
}

bool meansLineLost(DWORD error)
{
    return EComPort::meansLineLost(int(error), EComPort::Errors::Windows);
}

class Win32ArrivalWatch;

} // namespace

// The open handle and what the device shares with its watches. It lives as long as the last
// of them, so a watch that outlives the handle knows it is gone.
struct Win32Line
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE readEvent = nullptr;
    HANDLE writeEvent = nullptr;
    // The error of a call that found the device gone, kept for lineFailure.
    DWORD failure = 0;
    // The event mask was taken: the line can be watched.
    bool watchable = false;
    std::vector<Win32ArrivalWatch *> watches;

    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }
    // Asks the device how it stands: the error when it is gone, else 0. The queue query alone
    // does not tell: some drivers (Wine's for a pseudo-terminal among them) still answer it
    // for a device whose line has gone, and refuse the line's state instead.
    DWORD checkGone()
    {
        if (failure != 0)
            return failure;
        DWORD errors = 0;
        COMSTAT status{};
        DCB dcb{};
        dcb.DCBlength = sizeof(dcb);
        if (!ClearCommError(handle, &errors, &status) || !GetCommState(handle, &dcb))
            noteFailure(GetLastError());
        return failure;
    }
    void noteFailure(DWORD error)
    {
        if (failure == 0 && meansLineLost(error))
            failure = error;
    }
    void closeHandles()
    {
        for (HANDLE *open : {&readEvent, &writeEvent}) {
            if (*open)
                CloseHandle(*open);
            *open = nullptr;
        }
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
};

namespace {

// One overlapped WaitCommEvent at a time while enabled, its completion seen through a
// QWinEventNotifier on the overlapped's event. Only one such wait may be pending on a handle:
// every watch but the enabled one has none (disabling cancels it and waits for it to end).
class Win32ArrivalWatch : public ArrivalWatch
{
public:
    explicit Win32ArrivalWatch(std::shared_ptr<Win32Line> line) : m_line(std::move(line))
    {
        m_line->watches.push_back(this);
        m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!m_event) {
            m_ended = true;
            return;
        }
        m_notifier = std::make_unique<QWinEventNotifier>(m_event);
        m_notifier->setEnabled(false);
        QObject::connect(m_notifier.get(), &QWinEventNotifier::activated, this,
                         [this] { completed(); });
    }

    ~Win32ArrivalWatch() override
    {
        end();
        m_notifier.reset();
        if (m_event)
            CloseHandle(m_event);
        std::erase(m_line->watches, this);
    }

    void setEnabled(bool on) override
    {
        if (on)
            arm();
        else
            disarm();
    }

    bool isEnabled() const override { return m_enabled; }

    // The handle is about to close: no wait of ours may be pending on it then.
    void end()
    {
        disarm();
        m_ended = true;
    }

private:
    void arm()
    {
        if (m_ended || m_enabled || !m_line->isOpen())
            return;
        m_enabled = true;
        ++m_generation;
        // Bytes that are already waiting, or a device already known to be gone, are said at
        // once: a wait would not end for them.
        if (m_line->failure != 0) {
            sayLater();
            return;
        }
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(m_line->handle, &errors, &status)) {
            waitFailed();
            if (m_enabled)
                sayLater();
            return;
        }
        if (status.cbInQue > 0) {
            sayLater();
            return;
        }
        ResetEvent(m_event);
        m_overlapped = OVERLAPPED{};
        m_overlapped.hEvent = m_event;
        m_mask = 0;
        if (WaitCommEvent(m_line->handle, &m_mask, &m_overlapped)) {
            sayLater();
            return;
        }
        if (GetLastError() == ERROR_IO_PENDING) {
            m_pending = true;
            m_notifier->setEnabled(true);
            return;
        }
        waitFailed();
        if (m_enabled)
            sayLater();
    }

    // The wait for events failed. A device that is gone is said; a device that stands has a
    // driver that cannot wait for events (Wine's for a pseudo-terminal ends every wait at once
    // as aborted): from then on the waits on this line only pause.
    void waitFailed()
    {
        if (m_line->checkGone() != 0)
            return;
        m_line->watchable = false;
        m_enabled = false;
        m_ended = true;
    }

    void disarm()
    {
        m_enabled = false;
        ++m_generation;
        if (m_notifier)
            m_notifier->setEnabled(false);
        if (!m_pending)
            return;
        m_pending = false;
        // Ended by the mask set again (which ends a pending wait for events also where the
        // driver does not cancel it: Wine's for a real serial port), else cancelled, or over
        // meanwhile: either way it is over before this returns, so that the overlapped is free
        // and the handle may close.
        SetCommMask(m_line->handle, kWatchedEvents);
        CancelIoEx(m_line->handle, &m_overlapped);
        DWORD ignored = 0;
        GetOverlappedResult(m_line->handle, &m_overlapped, &ignored, TRUE);
    }

    void completed()
    {
        m_notifier->setEnabled(false);
        if (!m_pending)
            return;
        m_pending = false;
        DWORD ignored = 0;
        // A failure here is not ours: a cancel of ours is waited for in disarm.
        if (!GetOverlappedResult(m_line->handle, &m_overlapped, &ignored, FALSE))
            waitFailed();
        say();
    }

    // Said once; the one who waits enables the watch again.
    void say()
    {
        if (!m_enabled)
            return;
        m_enabled = false;
        Q_EMIT activated();
    }

    void sayLater()
    {
        QMetaObject::invokeMethod(
            this,
            [this, generation = m_generation] {
                if (generation == m_generation)
                    say();
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<Win32Line> m_line;
    HANDLE m_event = nullptr;
    std::unique_ptr<QWinEventNotifier> m_notifier;
    OVERLAPPED m_overlapped{};
    DWORD m_mask = 0;
    bool m_pending = false;
    bool m_enabled = false;
    bool m_ended = false;
    // Counts arming and disarming, so that a saying queued for an earlier arming is dropped.
    unsigned m_generation = 0;
};

} // namespace

std::unique_ptr<SerialDevice> createSerialDevice()
{
    return std::make_unique<Win32SerialDevice>();
}

Win32SerialDevice::Win32SerialDevice() = default;

Win32SerialDevice::~Win32SerialDevice()
{
    close();
}

bool Win32SerialDevice::underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool Win32SerialDevice::isOpen() const
{
    return m_line && m_line->isOpen();
}

void Win32SerialDevice::open(const QString &name)
{
    if (isOpen())
        return;
    // "\\.\COM10": the device namespace, where every port's name works, not only COM1 to COM9.
    const std::wstring path = L"\\\\.\\" + name.toStdWString();
    auto line = std::make_shared<Win32Line>();
    line->handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (line->handle == INVALID_HANDLE_VALUE)
        throw EComPort(EComPort::OpenFailed, int(GetLastError()));
    line->readEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    line->writeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!line->readEvent || !line->writeEvent) {
        const DWORD error = GetLastError();
        line->closeHandles();
        throw EComPort(EComPort::OpenFailed, int(error));
    }
    if (!SetupComm(line->handle, kQueueBytes, kQueueBytes)) {
        const DWORD error = GetLastError();
        line->closeHandles();
        throw EComPort(EComPort::SetupFailed, int(error));
    }
    // Without the mask the line cannot be watched; the waits then only pause.
    line->watchable = SetCommMask(line->handle, kWatchedEvents) != 0;
    m_line = std::move(line);
}

void Win32SerialDevice::close() noexcept
{
    if (!isOpen())
        return;
    for (Win32ArrivalWatch *watch : std::vector(m_line->watches))
        watch->end();
    // Nothing pending is left, and nothing unsent goes out after the close.
    PurgeComm(m_line->handle, PURGE_RXABORT | PURGE_TXABORT | PURGE_RXCLEAR | PURGE_TXCLEAR);
    SetCommMask(m_line->handle, 0);
    m_line->closeHandles();
    m_line.reset();
}

void Win32SerialDevice::configure(const LineSettings &settings)
{
    if (!isOpen())
        throw EComPort(EComPort::NotOpen);
    const HANDLE handle = m_line->handle;
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(handle, &dcb))
        throw EComPort(EComPort::SetStateFailed, int(GetLastError()));
    dcb.BaudRate = DWORD(bitsPerSecond(settings.baudRate));
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = dtrControlOf(settings.dtr);
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = rtsControlOf(settings.rts);
    dcb.fAbortOnError = FALSE;
    dcb.XonLim = WORD(kQueueBytes / 4);
    dcb.XoffLim = WORD(kQueueBytes / 4);
    dcb.ByteSize = byteSizeOf(settings.dataBits);
    dcb.Parity = parityOf(settings.parity);
    dcb.StopBits = stopBitsOf(settings.stopBits);
    dcb.XonChar = 17;
    dcb.XoffChar = 19;
    dcb.EvtChar = 0;
    if (!SetCommState(handle, &dcb))
        throw EComPort(EComPort::SetStateFailed, int(GetLastError()));

    // Reads hand over what has come and never wait; a write may take the constant and so much
    // per byte.
    const WriteTimeouts writes;
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = DWORD(writes.totalMultiplierMs);
    timeouts.WriteTotalTimeoutConstant = DWORD(writes.totalConstantMs);
    if (!SetCommTimeouts(handle, &timeouts))
        throw EComPort(EComPort::SetTimeoutsFailed, int(GetLastError()));

    // The lines held steadily as asked, also where the driver did not set them from the state
    // above; a line under handshake is the driver's own.
    if (settings.dtr != DtrControl::dtrHandshake)
        setModemLine(SETDTR, CLRDTR, settings.dtr == DtrControl::dtrEnable);
    if (settings.rts == RtsControl::rtsEnable || settings.rts == RtsControl::rtsDisable)
        setModemLine(SETRTS, CLRRTS, settings.rts == RtsControl::rtsEnable);
}

void Win32SerialDevice::setModemLine(unsigned long setFunction, unsigned long clearFunction,
                                     bool on)
{
    if (!EscapeCommFunction(m_line->handle, on ? setFunction : clearFunction)) {
        const DWORD error = GetLastError();
        if (!isModemLineRefusal(error))
            throw EComPort(EComPort::SetStateFailed, int(error));
    }
}

QByteArray Win32SerialDevice::read(qsizetype maxBytes)
{
    if (!isOpen())
        throw EComPort(EComPort::NotOpen);
    const HANDLE handle = m_line->handle;
    // Only what the receive queue holds is asked for: such a read ends at once whatever the
    // driver makes of the read time-outs (Wine's holds a read of an empty queue of a
    // pseudo-terminal until bytes come).
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handle, &errors, &status)) {
        const DWORD error = GetLastError();
        m_line->noteFailure(error);
        throw EComPort(EComPort::ClearErrorFailed, int(error));
    }
    const DWORD wanted = DWORD(std::clamp<qsizetype>(maxBytes, 0, qsizetype(status.cbInQue)));
    if (wanted == 0) {
        // Nothing has come: from a quiet line, or from a device that is gone.
        if (maxBytes > 0) {
            if (const DWORD gone = m_line->checkGone())
                throw EComPort(EComPort::ReadFailed, int(gone));
        }
        return {};
    }
    QByteArray buffer(qsizetype(wanted), Qt::Uninitialized);
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_line->readEvent;
    if (!ReadFile(handle, buffer.data(), wanted, nullptr, &overlapped)) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) {
            m_line->noteFailure(error);
            throw EComPort(EComPort::ReadFailed, int(error));
        }
    }
    // At once, the bytes being there; a driver that holds it anyway is given up on.
    if (WaitForSingleObject(overlapped.hEvent, kReadGraceMs) == WAIT_TIMEOUT)
        CancelIoEx(handle, &overlapped);
    DWORD got = 0;
    if (!GetOverlappedResult(handle, &overlapped, &got, TRUE)) {
        const DWORD error = GetLastError();
        if (error != ERROR_OPERATION_ABORTED) {
            m_line->noteFailure(error);
            throw EComPort(EComPort::ReadFailed, int(error));
        }
        got = DWORD(overlapped.InternalHigh);
    }
    // The queue's state again, which also clears the line's error flags.
    if (!ClearCommError(handle, &errors, &status)) {
        const DWORD error = GetLastError();
        m_line->noteFailure(error);
        throw EComPort(EComPort::ClearErrorFailed, int(error));
    }
    buffer.truncate(qsizetype(got));
    return buffer;
}

qsizetype Win32SerialDevice::write(const QByteArray &bytes, int timeoutMs)
{
    if (!isOpen())
        throw EComPort(EComPort::NotOpen);
    if (bytes.isEmpty())
        return 0;
    const HANDLE handle = m_line->handle;
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_line->writeEvent;
    if (!WriteFile(handle, bytes.constData(), DWORD(bytes.size()), nullptr, &overlapped)) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) {
            m_line->noteFailure(error);
            throw EComPort(EComPort::WriteFailed, int(error));
        }
    }
    bool cancelled = false;
    if (WaitForSingleObject(overlapped.hEvent, DWORD(std::max(timeoutMs, 0)) + kWriteGraceMs) ==
        WAIT_TIMEOUT)
        cancelled = CancelIoEx(handle, &overlapped) != 0;
    DWORD put = 0;
    if (!GetOverlappedResult(handle, &overlapped, &put, TRUE)) {
        const DWORD error = GetLastError();
        // A write ended by its time-out hands over the count written so far.
        if (error == ERROR_SEM_TIMEOUT || (cancelled && error == ERROR_OPERATION_ABORTED))
            return qsizetype(overlapped.InternalHigh);
        m_line->noteFailure(error);
        throw EComPort(EComPort::WriteFailed, int(error));
    }
    return qsizetype(put);
}

void Win32SerialDevice::purge(bool input, bool output)
{
    if (!isOpen())
        throw EComPort(EComPort::PurgeFailed, ERROR_INVALID_HANDLE);
    DWORD flags = 0;
    if (input)
        flags |= PURGE_RXABORT | PURGE_RXCLEAR;
    if (output)
        flags |= PURGE_TXABORT | PURGE_TXCLEAR;
    if (flags == 0)
        return;
    if (!PurgeComm(m_line->handle, flags)) {
        const DWORD error = GetLastError();
        m_line->noteFailure(error);
        throw EComPort(EComPort::PurgeFailed, int(error));
    }
}

std::unique_ptr<ArrivalWatch> Win32SerialDevice::watchArrivals()
{
    if (!isOpen() || !m_line->watchable)
        return nullptr;
    return std::make_unique<Win32ArrivalWatch>(m_line);
}

int Win32SerialDevice::lineFailure() const
{
    if (!isOpen())
        return 0;
    return int(m_line->checkGone());
}
