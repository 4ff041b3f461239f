/*
 * Finds the serial ports the operator can choose and describes one of them. On Windows the list
 * comes from the registry's SERIALCOMM device map, and a port's description is the setup API's
 * friendly name. Elsewhere the list comes from sysfs tty entries that have a device behind them,
 * plus pseudo-terminal links in the given folders. There a description is built from the USB
 * device above the tty, or its driver, and its by-id link. sortPortNames orders every list the
 * same way, and updatePortList merges a fresh list with the port currently chosen.
 */
#include "listcomports.h"

#include "config/connectionsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
// GUID_DEVCLASS_PORTS defined here, not looked for in a library: initguid.h first.
// clang-format off
#include <initguid.h>
#include <devguid.h>
// clang-format on
#include <setupapi.h>
#else
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

void sortPortNames(QStringList &names)
{
    // Names are ordered ignoring case, and names that differ only in case are then compared
    // case-sensitively, so "com1" and "COM1" always come out the same way round. Identical names
    // end up next to each other, which std::unique in listSerialPorts relies on.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

#ifdef Q_OS_WIN

namespace {

// The longest value data taken: a longer one ends the walk like any other error.
constexpr DWORD kMaxPortNameBytes = 256;
// The longest value name the registry allows, in characters, with its NUL.
constexpr DWORD kMaxValueNameChars = 16384;

QString portNameOf(const wchar_t *data, DWORD bytes)
{
    // bytes is what the registry reported, with or without a stored NUL. The name ends at the
    // first NUL or at the end of the data, so 10 bytes holding "COM3" and a NUL give 5 characters
    // and a length of 4.
    const qsizetype chars = qsizetype(bytes / sizeof(wchar_t));
    qsizetype length = 0;
    while (length < chars && data[length] != L'\0')
        ++length;
    return QString::fromWCharArray(data, length);
}

} // namespace

std::optional<QStringList> registryPorts()
{
    HKEY key = nullptr;
    // nullopt when the key cannot be opened, so ListComPorts can tell that apart from an empty
    // list and keep the list it has.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                        &key) != ERROR_SUCCESS)
        return std::nullopt;
    QStringList names;
    // Only the data is used, but the name buffer must hold the longest name the registry allows. A
    // shorter one would make a long name return ERROR_MORE_DATA, and its port would be skipped.
    std::vector<wchar_t> valueName(kMaxValueNameChars);
    for (DWORD index = 0;; ++index) {
        // One wchar_t beyond kMaxPortNameBytes stays zero, so the text ends even when the data
        // fills all 256 bytes.
        wchar_t data[kMaxPortNameBytes / sizeof(wchar_t) + 1] = {};
        // Both sizes are read and overwritten by each call, so they are reset every round.
        DWORD nameChars = kMaxValueNameChars;
        DWORD dataBytes = kMaxPortNameBytes;
        DWORD type = 0;
        const LSTATUS status = ::RegEnumValueW(key, index, valueName.data(), &nameChars, nullptr,
                                               &type, reinterpret_cast<BYTE *>(data), &dataBytes);
        // A value longer than any port's name names no port that could be opened: the ones
        // after it are still listed.
        if (status == ERROR_MORE_DATA)
            continue;
        // ERROR_NO_MORE_ITEMS after the last value ends the walk here, as does any other failure.
        if (status != ERROR_SUCCESS)
            break;
        // Values of any other type are skipped.
        if (type == REG_SZ || type == REG_EXPAND_SZ)
            names << portNameOf(data, dataBytes);
    }
    ::RegCloseKey(key);
    sortPortNames(names);
    return names;
}

QStringList listSerialPorts()
{
    // A registry that cannot be read gives an empty list here.
    return registryPorts().value_or(QStringList());
}

void ListComPorts(QStringList &list)
{
    // When the registry cannot be read, list keeps what it held.
    if (std::optional<QStringList> ports = registryPorts())
        list = std::move(*ports);
}

namespace {

// A text value of a device's registry key; empty when there is none.
QString textValueOf(HKEY key, const wchar_t *name)
{
    // The same buffer rule as in registryPorts: 256 bytes of data plus one zero wide character.
    wchar_t data[kMaxPortNameBytes / sizeof(wchar_t) + 1] = {};
    DWORD bytes = kMaxPortNameBytes;
    DWORD type = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(data), &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return portNameOf(data, bytes);
}

QString friendlyNameOf(HDEVINFO devices, SP_DEVINFO_DATA &device)
{
    wchar_t name[512] = {};
    DWORD type = 0;
    // One wchar_t less than the buffer is offered, so the last element stays zero and
    // fromWCharArray without a length stops there. The result is empty when the property is
    // missing, too long or not a plain string.
    if (!::SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, &type,
                                             reinterpret_cast<BYTE *>(name),
                                             sizeof name - sizeof(wchar_t), nullptr) ||
        type != REG_SZ)
        return {};
    return QString::fromWCharArray(name).trimmed();
}

} // namespace

QString SerialPortInfo::toolTip() const
{
    // On Windows the tip is the friendly name alone, empty when none was found.
    return friendlyName;
}

SerialPortInfo describeSerialPort(const QString &path)
{
    SerialPortInfo info;
    info.path = path;
    const HDEVINFO devices =
        ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return info;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // Walks the present devices of the Ports class and matches each one's PortName to path without
    // regard to case; the first match gives the friendly name. A port that matches no device keeps
    // only its path.
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key =
            ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        // SetupDiOpenDevRegKey reports failure with INVALID_HANDLE_VALUE, not null.
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const QString portName = textValueOf(key, L"PortName");
        ::RegCloseKey(key);
        if (portName.compare(path, Qt::CaseInsensitive) == 0) {
            info.friendlyName = friendlyNameOf(devices, device);
            break;
        }
    }
    ::SetupDiDestroyDeviceInfoList(devices);
    return info;
}

#else

namespace {

// A serial8250 entry whose UART type reads 0 has no chip behind it.
bool isPhantomUart(const QString &ttyEntry)
{
    QFile type(ttyEntry + QStringLiteral("/type"));
    // An unreadable type file keeps the entry.
    if (!type.open(QIODevice::ReadOnly))
        return false;
    return type.readAll().trimmed() == "0";
}

void addHardwarePorts(const PortScanRoots &roots, QStringList &ports)
{
    const QDir classDir(roots.sysClassTty);
    const QStringList entries =
        classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : entries) {
        const QString entry = classDir.filePath(name);
        // Only entries with a device link and a real UART count, and only when the node of the
        // same name exists under devDir.
        if (!QFileInfo::exists(entry + QStringLiteral("/device")) || isPhantomUart(entry))
            continue;
        const QString node = QDir(roots.devDir).filePath(name);
        if (QFileInfo::exists(node))
            ports.append(node);
    }
}

// UNIX 98 pseudo-terminal slaves have the majors 136 to 143.
bool isPseudoTerminal(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // major() comes from sys/sysmacros.h. stat follows the link, so the test applies to the
    // terminal it leads to.
    const unsigned int devMajor = major(st.st_rdev);
    return devMajor >= 136 && devMajor <= 143;
}

void addVirtualPorts(const QString &dirPath, QStringList &ports)
{
    const QDir dir(dirPath);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Only symlinks are taken, and each is listed by its own path, not by the terminal it
        // resolves to.
        if (!entry.isSymLink())
            continue;
        // /dev/stdin and friends lead through /proc to the terminal the program runs in.
        if (entry.symLinkTarget().startsWith(QStringLiteral("/proc/")))
            continue;
        if (isPseudoTerminal(entry.absoluteFilePath()))
            ports.append(entry.absoluteFilePath());
    }
}

} // namespace

QStringList listSerialPorts(const PortScanRoots &roots)
{
    QStringList ports;
    addHardwarePorts(roots, ports);
    for (const QString &dir : roots.linkDirs)
        addVirtualPorts(dir, ports);
    sortPortNames(ports);
    // Hardware nodes come first, then the links; after sorting, a path found twice, such as
    // through a folder given twice in linkDirs, appears once.
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

void ListComPorts(QStringList &list)
{
    // Uses the default scan roots.
    list = listSerialPorts();
}

namespace {

QString firstLineOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most 256 bytes of the first line, trimmed; empty when the file cannot be opened.
    return QString::fromUtf8(f.readLine(256)).trimmed();
}

// The USB device a tty hangs under: the nearest folder above its sysfs entry that has the
// USB ids, never leaving the sysfs tree.
QString usbDeviceDirOf(const QString &ttyDevice, const QString &sysRoot)
{
    QString dir = QFileInfo(ttyDevice).canonicalFilePath();
    const QString root = QFileInfo(sysRoot).canonicalFilePath();
    // Both paths are canonical, so the prefix check compares resolved paths. The walk climbs one
    // folder at a time and stops at the root, when the path leaves it, or at once when the device
    // does not exist (an empty canonical path).
    while (!dir.isEmpty() && dir.startsWith(root) && dir != root) {
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor")))
            return dir;
        dir = QFileInfo(dir).path();
    }
    return {};
}

} // namespace

QString SerialPortInfo::toolTip() const
{
    // The path comes first, then each known field on its own line; empty fields are left out.
    QStringList lines{path};
    if (!vendor.isEmpty())
        lines << QStringLiteral("Производитель: ") + vendor;
    if (!model.isEmpty())
        lines << QStringLiteral("Модель: ") + model;
    if (!usbId.isEmpty())
        lines << QStringLiteral("USB: ") + usbId;
    if (!driver.isEmpty())
        lines << QStringLiteral("Драйвер: ") + driver;
    if (!byIdName.isEmpty())
        lines << byIdName;
    if (!pseudoSlave.isEmpty())
        lines << QStringLiteral("Виртуальный порт: псевдотерминал ") + pseudoSlave;
    return lines.join(u'\n');
}

SerialPortInfo describeSerialPort(const QString &path, const PortScanRoots &roots)
{
    SerialPortInfo info;
    info.path = path;
    const QFileInfo node(path);
    const QString device = node.canonicalFilePath();
    if (device.isEmpty())
        return info;
    // For a link to a pseudo-terminal, only the terminal it resolves to is filled in.
    if (node.isSymLink() && isPseudoTerminal(path)) {
        info.pseudoSlave = device;
        return info;
    }

    // The sysfs root is the folder above class/tty.
    const QString sysRoot = QDir::cleanPath(roots.sysClassTty + QStringLiteral("/../.."));
    // The sysfs entry is found by the resolved node's file name, so a path that is itself a link
    // still finds the tty's own entry.
    const QString entry = QDir(roots.sysClassTty).filePath(QFileInfo(device).fileName());
    const QString usb = usbDeviceDirOf(entry + QStringLiteral("/device"), sysRoot);
    if (!usb.isEmpty()) {
        info.vendor = firstLineOf(usb + QStringLiteral("/manufacturer"));
        info.model = firstLineOf(usb + QStringLiteral("/product"));
        const QString vendorId = firstLineOf(usb + QStringLiteral("/idVendor"));
        const QString productId = firstLineOf(usb + QStringLiteral("/idProduct"));
        // "vendor:product" from the two id files, set only when the vendor id could be read.
        if (!vendorId.isEmpty())
            info.usbId = vendorId + u':' + productId;
    } else {
        const QFileInfo driver(entry + QStringLiteral("/device/driver"));
        // Without a USB parent, the driver is the last part of the path the device's driver link
        // points to.
        if (driver.isSymLink())
            info.driver = QFileInfo(driver.symLinkTarget()).fileName();
    }

    const QDir byId(roots.serialById);
    const QFileInfoList links =
        byId.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &link : links) {
        // The first by-id link that resolves to the same device wins.
        if (link.isSymLink() && link.canonicalFilePath() == device) {
            info.byIdName = link.absoluteFilePath();
            break;
        }
    }
    return info;
}

#endif

PortListUpdate updatePortList(const QStringList &fresh, const QString &current, bool connectionRuns,
                              const QString &preferred)
{
    // indexOf is case-sensitive. If current is in the fresh list, it stays chosen. If it is gone
    // but a connection is running, it is appended so the selection survives: {COM1, COM3} with
    // COM4 gives {COM1, COM3, COM4} and index 2. Otherwise, or when current is empty,
    // GsmSet::portIndexFor chooses from preferred.
    PortListUpdate update{fresh, -1};
    if (!current.isEmpty()) {
        update.current = int(update.ports.indexOf(current));
        if (update.current >= 0)
            return update;
        if (connectionRuns) {
            update.ports.append(current);
            update.current = int(update.ports.size() - 1);
            return update;
        }
    }
    update.current = GsmSet::portIndexFor(update.ports, preferred);
    return update;
}
