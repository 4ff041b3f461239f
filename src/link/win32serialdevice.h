#pragma once

#include "serialdevice.h"

#include <memory>

struct Win32Line;

// A serial device through the Win32 communications API: "\\.\COMn" (so that COM10 and above
// open) opened exclusively for overlapped I/O, so that the watch's pending WaitCommEvent holds
// up no read, write or purge on the same handle. Reads never wait (the read time-outs say so);
// a write waits for its completion, which the write time-outs bound.
class Win32SerialDevice : public SerialDevice
{
public:
    Win32SerialDevice();
    ~Win32SerialDevice() override;

    void open(const QString &name) override;
    void close() noexcept override;
    bool isOpen() const override;

    void configure(const LineSettings &settings) override;
    QByteArray read(qsizetype maxBytes) override;
    qsizetype write(const QByteArray &bytes, int timeoutMs) override;
    void purge(bool input, bool output) override;
    // An overlapped WaitCommEvent on an event handle watched by a QWinEventNotifier.
    std::unique_ptr<ArrivalWatch> watchArrivals() override;
    // The error of a call that found the device gone (a watch's wait, the queue query), as
    // Windows reported it.
    int lineFailure() const override;

    // Whether the program runs under Wine (which lets a port be opened twice and has no modem
    // lines on a pseudo-terminal).
    static bool underWine();

private:
    void setModemLine(unsigned long setFunction, unsigned long clearFunction, bool on);

    // The open handle and what its watches share with the device; none while closed.
    std::shared_ptr<Win32Line> m_line;
};
