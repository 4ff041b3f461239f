#include "userprompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextEdit>

#include <algorithm>

namespace {

// A box may come up while an operation has the busy cursor on; the operator answers it with
// the normal pointer.
class NormalCursor
{
public:
    NormalCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~NormalCursor() { QApplication::restoreOverrideCursor(); }
    NormalCursor(const NormalCursor &) = delete;
    NormalCursor &operator=(const NormalCursor &) = delete;
};

// The file list's sizes and dates in the program's language: Qt's own file model writes them in
// the system's locale, which on a machine set up in English reads "13 Dec 2026" and "999 bytes".
class FileDetailsInProgramLocale : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            if (files->isDir(source))
                break;
            return QLocale().formattedDataSize(files->size(source));
        case ModifiedColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // The columns of Qt's file model.
    static constexpr int SizeColumn = 1;
    static constexpr int ModifiedColumn = 3;
};

// Qt's Russian translation leaves the button's "OK" in Latin letters.
void sayOkInRussian(QMessageBox &box)
{
    box.button(QMessageBox::Ok)->setText(QStringLiteral("ОК"));
}

// A box is at least as wide as its caption, which the title bar would cut otherwise ("Запись
// серийного номера" in a narrow box), and its details, when shown, get room to be read: what a
// write would change, line by line.
void fitBox(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // The title bar's icon and its buttons beside the caption.
    constexpr int kTitleBarExtras = 150;
    const int captionWidth =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
    if (auto *details = box.findChild<QTextEdit *>()) {
        const QFontMetrics text(details->font());
        // Each line whole where the screen allows, so that old and new values read side by side;
        // a fixed height: the box sizes itself by its parts' preferred heights, not their least.
        int longest = text.averageCharWidth() * 72;
        for (const QString &line : box.detailedText().split(u'\n'))
            longest = std::max(longest, text.horizontalAdvance(line));
        const int frame = 2 * details->frameWidth() +
                          2 * int(details->document()->documentMargin()) +
                          details->verticalScrollBar()->sizeHint().width();
        int widest = longest + frame;
        if (const QScreen *screen = box.screen())
            widest = std::min(widest, screen->availableGeometry().width() * 3 / 4);
        details->setMinimumWidth(widest);
        details->setFixedHeight(text.lineSpacing() * 12);
    }
}

// A box's text quotes replies, file names and values: it is shown as plain text.
class MessageBoxPrompt : public UserPrompt
{
public:
    void inform(QWidget *parent, const QString &caption, const QString &text) override
    {
        const NormalCursor cursor;
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        sayOkInRussian(box);
        fitBox(box);
        box.exec();
    }

    bool askYesNo(QWidget *parent, const QString &caption, const QString &text,
                  const QString &details, DefaultAnswer byDefault) override
    {
        const NormalCursor cursor;
        // A line break written for another platform's boxes shows as one here.
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(QMessageBox::Question, caption, shown, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
        box.setDefaultButton(byDefault == DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes);
        if (!details.isEmpty()) {
            box.setDetailedText(details);
            // Shown open: the operator should read what Yes does before pressing it.
            for (QAbstractButton *button : box.buttons()) {
                if (box.buttonRole(button) == QMessageBox::ActionRole) {
                    button->click();
                    break;
                }
            }
        }
        fitBox(box);
        return box.exec() == QMessageBox::Yes;
    }

    void showError(QWidget *parent, const QString &caption, const QString &text) override
    {
        const NormalCursor cursor;
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        sayOkInRussian(box);
        fitBox(box);
        box.exec();
    }

    QString chooseFileToOpen(QWidget *parent, const QString &caption, const QString &folder,
                             const QString &filter) override
    {
        const NormalCursor cursor;
        QFileDialog dialog(parent, caption, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setProxyModel(new FileDetailsInProgramLocale(&dialog));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles().value(0);
    }
};

MessageBoxPrompt g_messageBoxes;
UserPrompt *g_current = &g_messageBoxes;

} // namespace

UserPrompt &UserPrompt::current()
{
    return *g_current;
}

void UserPrompt::install(UserPrompt *prompt)
{
    g_current = prompt ? prompt : &g_messageBoxes;
}
