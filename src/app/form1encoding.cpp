/*
 * Builds the two submenus that say how a book is read, and reads and stores the choice.
 * addChoiceMenu serves both: a pointer to a BookReading member tells it which half of the reading
 * its entries stand for. A chosen entry goes to chooseReading, which stores the reading and then
 * redraws the page.
 */
#include "app/bookreading.h"
#include "app/form1.h"
#include "settings/bookreadings.h"
#include "settings/configfile.h"
#include "widgets/errorbox.h"

#include <QActionGroup>
#include <QMenu>

// The context menu's choices of how a book is read: its code page and its script, kept per
// book in Config.ini.

namespace {

// A submenu of one-of-many entries, the book's current one checked each time it opens.
template <typename Choice>
QMenu *addChoiceMenu(Form1 *form, QMenu *parent, const QString &title, const QString &objectName,
                     const QList<Choice> &choices, QString BookReading::*field)
{
    QMenu *menu = parent->addMenu(title);
    menu->setObjectName(objectName);
    // The group makes the entries exclusive; the menu owns it.
    auto *group = new QActionGroup(menu);
    for (const Choice &choice : choices) {
        QAction *action = menu->addAction(choice.caption);
        action->setCheckable(true);
        action->setData(choice.name);
        group->addAction(action);
        // Queued, so the page is redrawn from the event loop and not inside the menu's handling of
        // the click. The name is copied because the list of choices need not outlive this call.
        connectGuarded(
            action, &QAction::triggered, form,
            [form, field, name = choice.name] { form->chooseReading(field, name); },
            Qt::QueuedConnection);
    }
    QObject::connect(menu, &QMenu::aboutToShow, form, [form, menu, field] {
        const QString current = form->currentReading().*field;
        for (QAction *action : menu->actions())
            action->setChecked(action->data().toString() == current);
    });
    return menu;
}

} // namespace

void Form1::buildReadingMenus()
{
    m_encodingMenu =
        addChoiceMenu(this, m_popupMenu1, QStringLiteral("编码"), QStringLiteral("EncodingMenu"),
                      encodingChoices(), &BookReading::encoding);
    m_conversionMenu = addChoiceMenu(this, m_popupMenu1, QStringLiteral("简繁转换"),
                                     QStringLiteral("ConversionMenu"), conversionChoices(),
                                     &BookReading::conversion);
}

BookReading Form1::readingOf(const QString &file) const
{
    return bookReading(ConfigFile(configPath()).snapshot(), file);
}

BookReading Form1::currentReading() const
{
    return readingOf(m_state.CurrentFile);
}

void Form1::chooseReading(QString BookReading::*field, const QString &name)
{
    if (m_state.CurrentFile.isEmpty())
        return;
    // Starting from the current reading keeps the other half: a choice of encoding leaves
    // conversion as it was.
    BookReading reading = currentReading();
    reading.*field = name;
    {
        ConfigFile config(configPath());
        recordBookReading(config, reading);
    }
    // RefreshPage is given no reading, so the choice has to be recorded before it runs.
    RefreshPage();
}
