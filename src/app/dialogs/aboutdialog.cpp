/*
 * Builds the help dialog: a bold version line, one grid row per program file place, the usage
 * guide and a Close button. Each row shows its path and has an Open folder button that passes the
 * row's folder and explanation to openFolder. openFolder tells the operator when the folder is not
 * there yet. Otherwise it hands the folder's URL to the opener given at construction and reports
 * it if that returns false.
 */
#include "aboutdialog.h"

#include "app/apptitle.h"
#include "app/guarded.h"
#include "app/userprompt.h"
#include "app/widgets/plaintext.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text, const char *name = nullptr)
{
    auto *label = new QLabel(text);
    // Plain text, so a path or guide text holding characters such as '<' is shown as it is rather
    // than read as rich text.
    label->setTextFormat(Qt::PlainText);
    // A null name leaves the object name unset, as for the caption labels.
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

AboutDialog::AboutDialog(const Places &places, OpenFolder opener, QWidget *parent)
    : QDialog(parent), m_openFolder(std::move(opener))
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("Справка"));

    QLabel *version =
        plainLabel(appTitle() + QStringLiteral(", версия ") + appVersion(), "LabelVersion");
    // The label's own font is copied, so only the weight changes.
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);

    auto *files = new QGroupBox(QStringLiteral("Файлы программы"));
    auto *grid = new QGridLayout(files);
    struct Row
    {
        QString caption;
        QString path;
        QString folder;
        const char *pathName;
        const char *buttonName;
        QString whatIsThere;
    };
    // The settings and log rows open the folder that holds the file, while the backup row opens
    // the folder itself. The log row has no explanation, so its missing-folder message is one
    // line.
    const QList<Row> rows = {
        {QStringLiteral("Настройки и наборы параметров:"), places.settingsFile,
         QFileInfo(places.settingsFile).absolutePath(), "LabelSettingsFile", "ButtonSettingsFolder",
         QStringLiteral("Файл настроек появится при первом подключении или сохранении набора "
                        "параметров.")},
        {QStringLiteral("Журнал работы:"), places.logFile, QFileInfo(places.logFile).absolutePath(),
         "LabelLogFile", "ButtonLogFolder", QString()},
        {QStringLiteral("Резервные копии прибора:"), places.backupFolder, places.backupFolder,
         "LabelBackupFolder", "ButtonBackupFolder",
         QStringLiteral("Резервная копия сохраняется после каждого считывания всех настроек при "
                        "подключении.")},
    };
    for (int r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        // Native separators are only for display; row.folder keeps Qt's form for the directory
        // check and the URL.
        QLabel *path = plainLabel(QDir::toNativeSeparators(row.path), row.pathName);
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        path->setWordWrap(true);
        auto *open = new QPushButton(QStringLiteral("Открыть папку"));
        open->setObjectName(QString::fromLatin1(row.buttonName));
        open->setToolTip(PlainText::toolTip(QDir::toNativeSeparators(row.folder)));
        connect(open, &QPushButton::clicked, this,
                [this, folder = row.folder, what = row.whatIsThere] {
                    guarded([&] { openFolder(folder, what); });
                });
        grid->addWidget(plainLabel(row.caption), r, 0, Qt::AlignTop);
        grid->addWidget(path, r, 1);
        grid->addWidget(open, r, 2, Qt::AlignTop);
    }
    grid->setColumnStretch(1, 1);

    auto *guide = new QGroupBox(QStringLiteral("Как пользоваться"));
    auto *guideColumn = new QVBoxLayout(guide);
    QLabel *text = plainLabel(howToUse(), "LabelHowToUse");
    text->setWordWrap(true);
    guideColumn->addWidget(text);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("Закрыть"));
    close->setObjectName(QStringLiteral("ButtonClose"));
    // The Close button has the reject role, so pressing it emits rejected and closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(version);
    column->addWidget(files);
    column->addWidget(guide);
    column->addWidget(buttons);
    // The width is fixed at 560 and the height is what the layout asks for; the wrapped paths and
    // guide grow taller as text gets longer.
    resize(560, sizeHint().height());
}

QString AboutDialog::howToUse()
{
    return QStringLiteral(
        "1. Выберите COM-порт и скорость, тип соединения и, для GSM модема, номер телефона, "
        "и нажмите «Подключиться». Программа считает все настройки прибора и сохранит их "
        "резервную копию.\n"
        "2. Измените значения на странице. Изменённое значение показано синим, пока оно не "
        "записано в прибор.\n"
        "3. Нажмите «Записать» на этой странице: в прибор уходят только изменённые значения. "
        "«Считать» заново читает страницу из прибора.\n"
        "4. Закончив, нажмите «Отключиться».\n"
        "\n"
        "Три значка над страницами:\n"
        "• папка — загрузить набор параметров открытой страницы из TavixConfig.ini; значения "
        "станут синими, в прибор их отправит «Записать»;\n"
        "• лист с лупой — сравнить прибор с сохранённым файлом (резервной копией или набором);\n"
        "• дискета — сохранить открытую страницу как её набор параметров в TavixConfig.ini.\n"
        "Для каждой страницы (параметры устройства, датчики, корректоры) хранится один набор "
        "параметров; новое сохранение заменяет прежний.\n"
        "\n"
        "Автоопределение корректоров работает только при связи через GSM модем; очистка "
        "настроек, удаление архива и параметризация модема — только при прямом подключении.\n"
        "Период опроса датчиков — от 5 до 50 с.");
}

void AboutDialog::openFolder(const QString &folder, const QString &whatIsThere)
{
    const QString shown = QDir::toNativeSeparators(folder);
    // isDir is false both for a path that does not exist and for one that names a file; either
    // case gets the "not yet created" message.
    if (!QFileInfo(folder).isDir()) {
        QString text = QStringLiteral("Папка %1 ещё не создана.").arg(shown);
        if (!whatIsThere.isEmpty())
            text += u'\n' + whatIsThere;
        UserPrompt::current().inform(this, windowTitle(), text);
        return;
    }
    // Reached only for an existing folder, so a false return means the opener failed on a folder
    // that is there.
    if (!m_openFolder(QUrl::fromLocalFile(folder)))
        UserPrompt::current().inform(this, windowTitle(),
                                     QStringLiteral("Не удалось открыть папку %1.").arg(shown));
}
