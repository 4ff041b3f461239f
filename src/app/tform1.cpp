/*
 * Builds the main window. It fills in missing start options, creates the log, then creates the
 * Connection with callbacks back into this window for logging, event processing, prompts, modem
 * lines and the state display. After that it builds the UI, sends keep-alive ticks to the runner,
 * places the window and applies the start arguments. Pages reach the unit through runOperation and
 * mayOverwrite, which hand over to the runner and the unsent-changes tracker. The settings file
 * and the log sit in their folders from the options, or in the program folder when those are
 * empty.
 */
#include "tform1.h"

#include "app/connectionpanel.h"
#include "app/connectionstatus.h"
#include "app/guarded.h"
#include "app/operationrunner.h"
#include "app/pages/correctorspage.h"
#include "app/pages/sensorspage.h"
#include "app/pages/servicepage.h"
#include "app/pages/settingspage.h"
#include "app/unsentchanges.h"
#include "app/userprompt.h"
#include "app/windowlog.h"
#include "config/connectionsettings.h"
#include "link/comport.h"
#include "link/listcomports.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace {

const QString kFullModeSwitch = QStringLiteral("-pelnax");
const QString kSettingsFileName = QStringLiteral("TavixConfig.ini");
const QString kLogFileName = QStringLiteral("Log.txt");

QString fileIn(const QString &folder, const QString &programDir, const QString &name)
{
    // With programDir "/opt/app" and an empty logDir, the log becomes "/opt/app/Log.txt".
    return QDir(folder.isEmpty() ? programDir : folder).filePath(name);
}

enum Tab { SettingsTab = 0, SensorsTab = 1, CorrectorsTab = 2, ServiceTab = 3 };

} // namespace

TForm1::TForm1(const StartOptions &options, QWidget *parent)
    : QMainWindow(parent), m_options(options)
{
    // Each scan starts from the last one's list, which a scan that finds no port list at all
    // (Windows: no registry key) leaves as it was.
    if (!m_options.listPorts)
        m_options.listPorts = [ports = QStringList()]() mutable {
            ListComPorts(ports);
            return ports;
        };
    // When the options bring no clock, a SteadyLinkClock is used; the same shared pointer goes to
    // the connection below.
    if (!m_options.clock)
        m_options.clock = std::make_shared<SteadyLinkClock>();
    // The pane is placed with the other controls; the connection logs from the start.
    m_logPane = new QTextEdit;
    // The connection gets a raw pointer to this log, so the log has to exist before the connection
    // does.
    m_log = std::make_unique<WindowLog>(
        m_logPane, fileIn(m_options.logDir, m_options.programDir, kLogFileName),
        [this](const QString &where) { letEventsRun(where); });
    LinkEnvironment environment;
    environment.log = m_log.get();
    environment.clock = m_options.clock;
    // Every place that lets events run goes through letEventsRun, where the test hook sees the
    // place's name first.
    environment.letEventsRun = [this](const QString &where) {
        letEventsRun(where);
    };
    environment.inform = [this](const QString &caption, const QString &text) {
        UserPrompt::current().inform(this, caption, text);
    };
    environment.ask = [this](const QString &caption, const QString &text, const QString &details,
                             DefaultAnswer byDefault) {
        return UserPrompt::current().askYesNo(this, caption, text, details, byDefault);
    };
    environment.modemLines = [this] {
        // The modem lines are read from the settings file again on each request.
        return GsmSet::readModemLines(settingsFile());
    };
    environment.stateChanged = [this](ConnectionState state) {
        // m_connectionPanel and m_status come from setupUi, which runs after the connection is
        // made, so they must exist before the connection reports its first state.
        m_connectionPanel->showConnectionState(state);
        m_status->showState(state);
    };
    environment.dialCountdown = [this](int secondsLeft) {
        m_status->showDialCountdown(secondsLeft);
    };
    // The walk through /proc for other holders of the port would hold up the window.
    environment.checkHoldersAside = true;
    environment.holdersScan = m_options.holdersScan;
    m_connection = std::make_unique<Connection>(std::move(environment));
    setupUi();
    // m_keepAlive is created in setupUi, so this connect can only come after it.
    connect(m_keepAlive, &QTimer::timeout, this,
            [this] { guarded([this] { m_runner->keepAliveTick(); }); });
    placeWindow();
    // The start arguments need the pages and the connection panel, so they are applied last.
    applyStartArguments(m_options.arguments);
}

TForm1::~TForm1()
{
    // The pages show the models this window owns: they go first.
    delete takeCentralWidget();
}

LogSink &TForm1::activityLog()
{
    return *m_log;
}

void TForm1::runOperation(QPushButton *button, std::function<void(UnitLink &)> operation,
                          std::function<void()> ifDropped)
{
    m_runner->run(button, std::move(operation), std::move(ifDropped));
}

bool TForm1::tickInProgress() const
{
    return m_runner->tickInProgress();
}

bool TForm1::mayOverwrite(const QList<Snapshot::Page> &pages, const QWidget *control)
{
    // The user is asked first; a control disabled while the question was open then makes the
    // answer false, and a null control skips that check.
    if (!m_unsent->mayLose(pages, this))
        return false;
    return !control || control->isEnabled();
}

void TForm1::closeWithoutQuestions()
{
    // The flag is set before close() so the close that follows can tell it was asked for without
    // questions.
    m_closeUnasked = true;
    close();
}

QDateTime TForm1::currentDateTime() const
{
    // A now function in the options takes the place of the system clock.
    return m_options.now ? m_options.now() : QDateTime::currentDateTime();
}

void TForm1::setKeepAliveIntervalForTests(int ms)
{
    m_keepAlive->setInterval(ms);
}

void TForm1::setEventPointHookForTests(std::function<void(const QString &)> hook)
{
    m_eventPointHook = std::move(hook);
}

void TForm1::letEventsRun(const QString &where)
{
    if (m_eventPointHook)
        m_eventPointHook(where);
    QCoreApplication::processEvents();
}

ProfileFile TForm1::settingsFile() const
{
    return ProfileFile(fileIn(m_options.settingsDir, m_options.programDir, kSettingsFileName));
}

QString TForm1::logFilePath() const
{
    return fileIn(m_options.logDir, m_options.programDir, kLogFileName);
}

QString TForm1::backupFolder() const
{
    // With no backupDir, backups go to "backups" beside the program, e.g. "/opt/app/backups".
    return m_options.backupDir.isEmpty()
               ? fileIn({}, m_options.programDir, QStringLiteral("backups"))
               : m_options.backupDir;
}

void TForm1::applyStartArguments(const QStringList &arguments)
{
    // The settings tab is shown first, whatever the arguments.
    m_pages->setCurrentIndex(SettingsTab);
    const QString firstArgument = arguments.value(0);
    // Full mode, which shows the service tab, needs an exact match of the first argument; with no
    // arguments value(0) is empty and full mode is off.
    const bool fullMode = firstArgument == kFullModeSwitch;
    m_connectionPanel->restoreChoices(GsmSet::read(settingsFile()), fullMode, firstArgument);
    m_pages->setTabVisible(ServiceTab, fullMode);
    m_connectionPanel->showConnectionState(connection().state());
}

void TForm1::enablePageOperations(bool enabled)
{
    // The pages' own buttons, never a dialog's of the same name.
    const QList<QPushButton *> group = {
        m_settingsPage->Button1, m_settingsPage->Button2,   m_servicePage->Button3,
        m_servicePage->Button4,  m_servicePage->Button5,    m_servicePage->Button6,
        m_servicePage->Button7,  m_correctorsPage->Button8, m_sensorsPage->Button9,
        m_sensorsPage->Button10, m_correctorsPage->Button11};
    for (QPushButton *b : group)
        b->setEnabled(enabled);
    // Button7 is also in the group above, so for a line or modem connection the branch below
    // decides its final state.
    const QList<QPushButton *> lineOnly = {m_servicePage->Button15, m_servicePage->Button7,
                                           m_servicePage->Button19};
    QPushButton *modemOnly = m_correctorsPage->Button16;
    // For any other connection type the line-only buttons and Button16 keep whatever state they
    // had.
    if (connectionType() == ConnectionType::Line) {
        for (QPushButton *b : lineOnly)
            b->setEnabled(enabled);
        modemOnly->setEnabled(false);
    } else if (connectionType() == ConnectionType::GsmModem) {
        for (QPushButton *b : lineOnly)
            b->setEnabled(false);
        modemOnly->setEnabled(enabled);
    }
}
