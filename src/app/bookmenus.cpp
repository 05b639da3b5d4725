/*
 * Fills the book part of the context menu: two one-of-many submenus that each set a text field of
 * the book's record, and a list of recent books. addMenus builds the submenus once, and their
 * check marks are set from the record whenever they open. The recent list is rebuilt from the
 * config file whenever the parent menu opens. Picked entries act through queued connections, from
 * the event loop and not inside the menu's own signal.
 */
#include "app/bookmenus.h"

#include "base/nativepath.h"
#include "session/bookreading.h"
#include "session/readingsession.h"
#include "settings/bookrecords.h"
#include "settings/configfile.h"
#include "widgets/errorbox.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// The file's name and its page, and the name of its folder when another book has the same
// name; an ampersand in the name is shown, not taken as an access key.
QString recentCaption(const BookRecord &book, bool nameShared)
{
    const QFileInfo file(book.file);
    QString name = file.fileName();
    if (nameShared)
        name += QStringLiteral(" - ") + file.dir().dirName();
    // Done after the folder is added, so an ampersand there is doubled too: A&B.txt becomes
    // A&&B.txt and is drawn as A&B.txt.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return name + QStringLiteral("（第 ") + QString::number(book.page.value_or(1)) +
           QStringLiteral(" 页）");
}

// A tooltip shows markup it finds in its text; a path is shown as it stands.
QString plainToolTip(const QString &text)
{
    // Qt guesses whether a tooltip is rich text; the tag of its own settles that, the escaping
    // keeps the path literal, and white-space:pre keeps its spaces and stops wrapping.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace

BookMenus::BookMenus(const ReaderParts &parts) : ReaderFeature(parts) {}

void BookMenus::addMenus(QMenu *menu)
{
    m_encodingMenu = addChoiceMenu(menu, QStringLiteral("编码"), QStringLiteral("EncodingMenu"),
                                   encodingChoices(), &BookRecord::encoding);
    m_conversionMenu =
        addChoiceMenu(menu, QStringLiteral("简繁转换"), QStringLiteral("ConversionMenu"),
                      conversionChoices(), &BookRecord::conversion);
    menu->addSeparator();
    m_recentMenu = menu->addMenu(QStringLiteral("最近阅读"));
    m_recentMenu->setObjectName(QStringLiteral("RecentMenu"));
    m_recentMenu->setToolTipsVisible(true);
    // Tied to the parent menu and not to the submenu, because filling also enables or disables the
    // submenu's entry: once disabled, it could not be opened to be filled again.
    connectGuarded(menu, &QMenu::aboutToShow, this, &BookMenus::fillRecentMenu);
}

// A submenu of one-of-many entries, the book's current one checked each time it opens.
template <typename Choice>
QMenu *BookMenus::addChoiceMenu(QMenu *parent, const QString &title, const QString &objectName,
                                const QList<Choice> &choices, QString BookRecord::*field)
{
    // field points to the member of BookRecord that the submenu shows and sets, so one function
    // serves both the encoding and the conversion.
    QMenu *menu = parent->addMenu(title);
    menu->setObjectName(objectName);
    auto *group = new QActionGroup(menu);
    ReadingSession *session = m_parts.session;
    for (const Choice &choice : choices) {
        QAction *action = menu->addAction(choice.caption);
        action->setCheckable(true);
        action->setData(choice.name);
        group->addAction(action);
        // The name is copied into the slot, which runs after the loop and its choice are gone.
        connectGuarded(
            action, &QAction::triggered, session,
            [session, field, name = choice.name] { session->chooseReading(field, name); },
            Qt::QueuedConnection);
    }
    connect(menu, &QMenu::aboutToShow, this, [session, menu, field] {
        // The record decides the marks, not the last click, so a switch to another book shows at
        // the next opening.
        const QString current = session->record().*field;
        for (QAction *action : menu->actions())
            action->setChecked(action->data().toString() == current);
    });
    return menu;
}

void BookMenus::fillRecentMenu()
{
    m_recentMenu->clear();
    const QList<BookRecord> books =
        recentBooks(ConfigFile(m_parts.session->configPath()).snapshot());
    // The count includes the book itself, hence more than 1: /a/x.txt and /b/x.txt give 2 and both
    // captions get their folder, while a name that stands alone gives 1.
    const auto nameShared = [&books](const BookRecord &book) {
        const QString name = QFileInfo(book.file).fileName();
        return std::count_if(books.cbegin(), books.cend(), [&name](const BookRecord &other) {
                   return QFileInfo(other.file).fileName() == name;
               }) > 1;
    };
    for (const BookRecord &book : books) {
        QAction *action = m_recentMenu->addAction(recentCaption(book, nameShared(book)));
        action->setToolTip(plainToolTip(book.file));
        // The book is captured by value: the list it comes from ends with this call, and the slot
        // runs later.
        connectGuarded(
            action, &QAction::triggered, this, [this, book] { openRecentBook(book); },
            Qt::QueuedConnection);
    }
    m_recentMenu->menuAction()->setEnabled(!books.isEmpty());
}

void BookMenus::openRecentBook(const BookRecord &book)
{
    ReadingSession *session = m_parts.session;
    // Filling the menu does not look at the files, so a missing one is found here, when its entry
    // is picked, and its record is dropped.
    if (!isExistingFile(book.file)) {
        ConfigFile config(session->configPath());
        forgetBook(config, book.file);
        showNoticeBox(QStringLiteral("文件已不存在，已从最近阅读中移除：") + book.file);
        return;
    }
    session->showAtPlace(book.file, book.page.value_or(1), book.offset);
}
