// Builds the main window's controls. Names and captions are the ones the rest of the program
// and the operators' instructions refer to.
#include "tform1.h"

#include "app/apptitle.h"
#include "app/buttonhints.h"
#include "app/connectionpanel.h"
#include "app/connectionstatus.h"
#include "app/dialogs/aboutdialog.h"
#include "app/guarded.h"
#include "app/operationrunner.h"
#include "app/pages/correctorspage.h"
#include "app/pages/pagewidgets.h"
#include "app/pages/sensorspage.h"
#include "app/pages/servicepage.h"
#include "app/pages/settingspage.h"
#include "app/parametersetstrip.h"
#include "app/unsentchanges.h"
#include "app/widgets/logpane.h"
#include "app/widgets/settingstable.h"
#include "app/widgets/stringgrid.h"
#include "app/windowlog.h"
#include "config/windowplacement.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace PageWidgets;

// Builds the whole window as one column of regions in a single layout without margins or spacing.
// The order of steps is fixed: m_connection, m_log and m_logPane must already exist because they
// are used here; the timer and the tab widget come before the runner that holds them; the runner
// comes before the panel; the pages come before UnsentChanges and the button hints that reach into
// them.
void TForm1::setupUi()
{
    setWindowTitle(appTitle() + QStringLiteral(" (") + appVersion() + u')');
    // The pixel geometry of the window (546 px wide, a 250 px key column) is laid out for an
    // 8-point interface font.
    QFont compact = font();
    // Only a larger font is brought down. For example, a 10-point system font becomes 8, while a
    // 7.5-point one stays at 7.5.
    compact.setPointSizeF(std::min(compact.pointSizeF(), 8.0));
    setFont(compact);

    auto *client = new QWidget(this);
    auto *regions = new QVBoxLayout(client);
    regions->setContentsMargins(0, 0, 0, 0);
    regions->setSpacing(0);

    // The keep-alive and the pages the runner stops and disables around an operation; the
    // runner is there before the panel, whose Disconnect may have to wait for it.
    m_keepAlive = named(new QTimer(this), "Timer1");
    // The keep-alive interval is 10 000 ms; only setKeepAliveIntervalForTests changes it.
    m_keepAlive->setInterval(10000);
    m_pages = named(new QTabWidget, "PageControl1");
    m_runner = std::make_unique<OperationRunner>(*m_connection, *m_keepAlive, *this, *m_pages);

    // The panel gets everything it needs as references and callbacks, so it can connect, read,
    // enable the page buttons and ask about losing values without knowing this class.
    m_connectionPanel = new ConnectionPanel(ConnectionPanel::Surroundings{
        *m_connection, *m_runner, *m_keepAlive, *m_log, [this] { return settingsFile(); },
        m_options.listPorts, m_options.describePort,
        [this](const Connection::Request &request) { connectAndRead(request); },
        [this](bool enabled) { enablePageOperations(enabled); },
        [this] {
            // Covers all three pages that can hold unsent values. It returns true when none of
            // them has any, or when the operator agrees to lose them; a null parent is passed for
            // the question.
            return mayOverwrite(UnsentChanges::allPages(), nullptr);
        }});
    m_connectionPanel->setFixedHeight(105);
    regions->addWidget(m_connectionPanel);

    m_parameterStrip = new ParameterSetStrip(ParameterSetStrip::Surroundings{
        m_data, *m_log, [this] { return settingsFile(); }, [this] { return backupFolder(); },
        [this] {
            // Tells the strip which snapshot page is on show. The service page, and anything else,
            // maps to None.
            const QWidget *shown = m_pages->currentWidget();
            if (shown == m_settingsPage)
                return Snapshot::Page::Settings;
            if (shown == m_sensorsPage)
                return Snapshot::Page::Sensors;
            if (shown == m_correctorsPage)
                return Snapshot::Page::Correctors;
            return Snapshot::Page::None;
        },
        [this] { return !m_pages->isEnabled(); },
        [this](Snapshot::Page page) {
            // Asks only about the single page that the strip's action would replace.
            return mayOverwrite({page}, nullptr);
        }});
    m_parameterStrip->setFixedHeight(32);
    regions->addWidget(m_parameterStrip);

    m_settingsPage = new SettingsPage(m_data.settings, m_data.identity, *this);
    m_sensorsPage = new SensorsPage(m_data.sensors, *this);
    m_correctorsPage = new CorrectorsPage(m_data.correctors, *this);
    m_servicePage = new ServicePage(m_data, *this);
    // The tab captions must be set before UnsentChanges::addPage, because addPage takes each
    // page's name from its tab text at that moment.
    m_pages->addTab(m_settingsPage, QStringLiteral("Параметры устройства"));
    m_pages->addTab(m_sensorsPage, QStringLiteral("Датчики"));
    m_pages->addTab(m_correctorsPage, QStringLiteral("Корректоры"));
    m_pages->addTab(m_servicePage, QStringLiteral("Сервис"));
    // The fixed heights are 105 for the panel, 32 for the strip and 352 for the pages, 489 px in
    // all; the rest goes to the log pane.
    m_pages->setFixedHeight(352);
    m_pages->setAccessibleName(QStringLiteral("Страницы"));
    m_pages->tabBar()->setAccessibleName(QStringLiteral("Страницы"));
    regions->addWidget(m_pages);
    // The service page is not registered here, so it is never marked and never asked about.
    m_unsent = new UnsentChanges(m_data, *m_pages, this);
    m_unsent->addPage(Snapshot::Page::Settings, m_settingsPage);
    m_unsent->addPage(Snapshot::Page::Sensors, m_sensorsPage);
    m_unsent->addPage(Snapshot::Page::Correctors, m_correctorsPage);

    // The pane itself is created before setupUi runs; here it is only named and styled.
    QTextEdit *logPane = named(m_logPane, "LogRichEdit");
    logPane->setFrameShape(QFrame::NoFrame);
    logPane->setAccessibleName(QStringLiteral("Журнал работы"));
    logPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    logPane->setMinimumHeight(60);
    LogPane::followPalette(logPane);
    // A stretch of 1 makes the log pane take every pixel the fixed-height regions leave over.
    regions->addWidget(logPane, 1);

    setCentralWidget(client);

    // The connection's state at all times, on the left: the right end is left for what may
    // stand there permanently.
    m_status = new ConnectionStatus(*m_connection, m_data);
    // A stretch of 1 lets the status take all the width not used by permanent widgets on the
    // right.
    statusBar()->addWidget(m_status, 1);

    // Help at the right end of the status bar, and on F1, without taking room from the pages.
    auto *help = named(new QToolButton, "ButtonHelp");
    help->setText(QStringLiteral("Справка"));
    help->setAutoRaise(true);
    help->setToolTip(QStringLiteral("Версия программы, её файлы и как пользоваться (F1)"));
    statusBar()->addPermanentWidget(help);
    connect(help, &QToolButton::clicked, this, [this] { guarded([this] { showHelp(); }); });
    // The shortcut's default window context makes F1 work wherever the focus is inside the main
    // window.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, [this] { guarded([this] { showHelp(); }); });

    // Must run after the pages exist, because it reads their buttons.
    describeOperationButtons();
    // The regions above keep their heights at the default size: the status bar comes on top.
    resize(546, 663 + statusBar()->sizeHint().height());
}

void TForm1::describeOperationButtons()
{
    m_buttonHints = new ButtonHints(this);
    // Each button gets a fixed description and a function rather than a text for its reason. The
    // reason is therefore worked out from the connection's type and state as they stand whenever
    // the function is called.
    const auto hint = [this](QPushButton *button, const QString &does, bool writes,
                             OnlyOver only = OnlyOver::AnyLink) {
        m_buttonHints->add(button, does,
                           [this, only, writes] { return whyOperationOff(only, writes); });
    };
    hint(m_settingsPage->Button1, QStringLiteral("Считать параметры устройства из прибора"), false);
    hint(m_settingsPage->Button2,
         QStringLiteral("Записать в прибор изменённые (синие) параметры устройства"), true);
    hint(m_sensorsPage->Button9, QStringLiteral("Считать настройки датчиков из прибора"), false);
    hint(m_sensorsPage->Button10,
         QStringLiteral("Записать в прибор изменённые (синие) настройки датчиков"), true);
    hint(m_correctorsPage->Button8, QStringLiteral("Считать настройки корректоров из прибора"),
         false);
    hint(m_correctorsPage->Button11,
         QStringLiteral("Записать в прибор изменённые (синие) настройки корректоров"), true);
    // This is the only modem-only button. The three service operations below are the line-only
    // ones; every other button works over any link.
    hint(m_correctorsPage->Button16,
         QStringLiteral("Определить корректоры, подключённые к прибору"), false, OnlyOver::Modem);
    hint(m_servicePage->Button3, QStringLiteral("Считать серийный номер прибора"), false);
    hint(m_servicePage->Button4, QStringLiteral("Записать в прибор серийный номер из поля слева"),
         true);
    hint(m_servicePage->Button5, QStringLiteral("Считать наименование прибора"), false);
    hint(m_servicePage->Button6, QStringLiteral("Записать в прибор наименование из поля слева"),
         true);
    hint(m_servicePage->Button15, QStringLiteral("Настроить GSM модем прибора"), false,
         OnlyOver::Line);
    hint(m_servicePage->Button19,
         QStringLiteral("Стереть настройки прибора и считать их заново (с подтверждением)"), false,
         OnlyOver::Line);
    hint(m_servicePage->Button7, QStringLiteral("Удалить архив прибора (с подтверждением)"), false,
         OnlyOver::Line);
}

// The connection type is checked first, then the connection state. For example, Button16 asked
// about while on a direct line gets the modem-only reason, whatever the state. The writes flag
// changes the text only when Idle or Dropped.
QString TForm1::whyOperationOff(OnlyOver only, bool writes) const
{
    const ConnectionType type = connectionType();
    if (only == OnlyOver::Modem && type == ConnectionType::Line)
        return QStringLiteral("только при связи через GSM модем");
    if (only == OnlyOver::Line && type == ConnectionType::GsmModem)
        return QStringLiteral("только при прямом подключении");
    switch (m_connection->state()) {
    case ConnectionState::Idle:
    case ConnectionState::Dropped:
        return writes ? QStringLiteral("нет связи с прибором. Нажмите «Подключиться»: настройки "
                                       "прибора будут считаны, затем измените и запишите их")
                      : QStringLiteral("нет связи с прибором. Нажмите «Подключиться»");
    case ConnectionState::Opening:
    case ConnectionState::PreparingModem:
    case ConnectionState::Dialing:
    case ConnectionState::ReadingAll:
        return QStringLiteral("идёт подключение к прибору");
    case ConnectionState::Disconnecting:
    case ConnectionState::HangingUp:
        return QStringLiteral("идёт отключение от прибора");
    // When connected, a button can only be off because an exchange is running, so this state falls
    // through to that reason.
    case ConnectionState::Connected:
        break;
    }
    return QStringLiteral("идёт обмен с прибором");
}

void TForm1::placeWindow()
{
    // The first size is the one the window was laid out with.
    QList<QRect> screens;
    // Only the available geometries are collected, so a stored place under a taskbar counts as off
    // that screen.
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        screens << screen->availableGeometry();
    const std::optional<WindowPlacement> stored =
        m_options.placementFile.isEmpty() ? std::nullopt
                                          : WindowPlacement::read(m_options.placementFile);
    // Without a stored placement, the file or its read gives none and the index is -1, which leads
    // to the centred first size.
    const int shownOn = stored ? stored->screenShowing(screens) : -1;
    if (shownOn >= 0) {
        // The size is clamped to the screen it was found on. For example, a stored 1200×900 on a
        // 1024×768 screen becomes 1024×768.
        resize(stored->size.boundedTo(screens[shownOn].size()));
        move(stored->position);
    } else if (const QScreen *where = screen()) {
        // First run, or the place is on no screen now: the first size, centred.
        move(where->availableGeometry().center() - rect().center());
    }
    // Maximizing comes after resize and move, so un-maximizing returns to the stored normal size
    // and place.
    if (stored && stored->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Does nothing when there is no placement file. It stores the normal (un-maximized) size and the
// frame corner as move() expects it, so that placeWindow restores the same spot.
void TForm1::keepPlacement() const
{
    if (m_options.placementFile.isEmpty())
        return;
    WindowPlacement placement;
    placement.maximized = isMaximized();
    // The size and place it comes back to from maximized, the frame's corner as move() takes it.
    const QRect normal =
        placement.maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
    // geometry() is the client area and pos() is the frame's corner, so their difference is the
    // frame's offset. For example, with pos (100,100), geometry at (108,131) and normal top-left
    // (208,231), the stored position is (200,200).
    placement.position = normal.topLeft() - (geometry().topLeft() - pos());
    placement.size = normal.size();
    WindowPlacement::write(m_options.placementFile, placement);
}

void TForm1::showHelp()
{
    // QPointer becomes null once WA_DeleteOnClose has deleted a closed dialog. The next call then
    // builds a fresh dialog with the paths as they are now; otherwise the open one is brought to
    // the front.
    if (!m_help) {
        AboutDialog::Places places;
        places.settingsFile = settingsFile().path();
        places.logFile = logFilePath();
        places.backupFolder = backupFolder();
        AboutDialog::OpenFolder open = m_options.openFolder;
        // With no opener given, folders open through QDesktopServices::openUrl.
        if (!open)
            open = [](const QUrl &folder) {
                return QDesktopServices::openUrl(folder);
            };
        m_help = new AboutDialog(places, std::move(open), this);
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}
