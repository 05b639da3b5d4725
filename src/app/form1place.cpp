#include "app/bookreading.h"
#include "app/form1.h"
#include "app/gotodialog.h"
#include "pages/pageengine.h"
#include "pages/pagetemplate.h"
#include "settings/bookreadings.h"
#include "settings/configfile.h"
#include "settings/readingplaces.h"
#include "settings/recentbooks.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

// The place inside a page: the line at the top of the view is watched while reading, kept per
// book a moment after the view stops moving, and shown again whenever the book is.

namespace {

// The view is asked this often where its top stands; a place is kept once two looks agree.
constexpr int PlaceLookMs = 500;

bool isInView(const QWidget *target, const BrowserView *view)
{
    return isDescendantOf(target, view->viewWindow());
}

} // namespace

void Form1::buildPlaceWatch()
{
    m_placeTimer = new QTimer(this);
    m_placeTimer->setInterval(PlaceLookMs);
    connectGuarded(m_placeTimer, &QTimer::timeout, this, &Form1::watchPlace);
    m_placeTimer->start();
    // Leaving keeps the place last seen; a failed write has no one left to tell.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        lookAtPlaceBeforeLeaving();
        try {
            if (m_place.seen >= 0 && placeAddsToPage(m_place.seen))
                keepPlace(m_place.seen);
        } catch (const AppError &) {
        }
    });

    m_resumeNotice = new QFrame(this);
    m_resumeNotice->setObjectName(QStringLiteral("ResumeNotice"));
    auto *row = new QHBoxLayout(m_resumeNotice);
    row->setContentsMargins(6, 2, 6, 2);
    m_resumeText = new QLabel(m_resumeNotice);
    auto *back = new QPushButton(QStringLiteral("回到该处 (Ctrl+Z)"), m_resumeNotice);
    back->setObjectName(QStringLiteral("ReturnToPlace"));
    back->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_resumeText);
    row->addWidget(back);
    row->addStretch(1);
    connectGuarded(back, &QPushButton::clicked, this, &Form1::returnToPlace);
    m_resumeNotice->hide();
}

qint64 Form1::topOffset() const
{
    return m_place.file == m_state.CurrentFile && m_place.seen >= 0
               ? m_place.seen
               : pageStart(m_state.CurrentPage, m_state.WordsPerPage);
}

void Form1::watchPlace()
{
    if (m_state.CurrentFile.isEmpty() || !m_wb->showsWrittenPage())
        return;
    const quint64 shown = m_shownPages;
    m_wb->readTopTextOffset([this, shown](qint64 offset) {
        if (m_leaving || offset < 0 || shown != m_shownPages)
            return;
        const qint64 place = placeOfShown(offset);
        const bool steady = place == m_place.seen;
        m_place.seen = place;
        if (steady && placeAddsToPage(place))
            guarded([&] { keepPlace(place); });
    });
    if (m_autoScroll) {
        m_wb->readAtEnd([this, shown](bool atEnd) {
            if (m_leaving || !atEnd || !m_autoScroll || shown != m_shownPages)
                return;
            m_autoScroll = m_state.CurrentPage < m_state.PageCount;
            if (m_autoScroll && guarded([this] { bNextClick(); }))
                m_wb->startAutoScroll();
        });
    }
}

// The page itself is kept with every turn: the top of a page is worth a write only to replace a
// place inside that page. Nothing is kept while an earlier place is on offer.
bool Form1::placeAddsToPage(qint64 place) const
{
    const qint64 first = pageStart(m_state.CurrentPage, m_state.WordsPerPage);
    const bool savedInPage = m_place.saved >= first && m_place.saved < first + m_pageText.size();
    return place != m_place.saved && !m_offer && (place != first || savedInPage);
}

qint64 Form1::placeOfShown(qint64 shownOffset) const
{
    return pageStart(m_state.CurrentPage, m_state.WordsPerPage) +
           pageOffsetOfShown(m_pageText, shownOffset);
}

// The last look may be up to one interval old: a scroll just before the end of the session is
// kept too.
void Form1::lookAtPlaceBeforeLeaving()
{
    if (m_state.CurrentFile.isEmpty() || !m_wb->showsWrittenPage())
        return;
    QEventLoop wait;
    const auto answered = std::make_shared<bool>(false);
    const quint64 shown = m_shownPages;
    m_wb->readTopTextOffset(
        [this, shown, answered, loop = QPointer<QEventLoop>(&wait)](qint64 offset) {
            *answered = true;
            if (!m_leaving && offset >= 0 && shown == m_shownPages)
                m_place.seen = placeOfShown(offset);
            if (loop)
                loop->quit();
        });
    QTimer::singleShot(PlaceLookMs, &wait, &QEventLoop::quit);
    if (!*answered)
        wait.exec();
}

void Form1::keepPlace(qint64 offset)
{
    ConfigFile config(configPath());
    recordPlace(config, m_state.CurrentFile, offset);
    m_place.saved = offset;
}

void Form1::scrollToPlace(qint64 offset)
{
    const qint64 first = pageStart(m_state.CurrentPage, m_state.WordsPerPage);
    if (offset <= first || offset >= first + m_pageText.size())
        return;
    m_place.seen = offset;
    m_wb->scrollToTextOffset(shownLength(QStringView(m_pageText).first(offset - first)));
}

// The page a book was left on is its recent page, else the page of its place; the place counts
// only inside that page.
std::optional<Form1::KnownPlace> Form1::knownPlace(const QString &file) const
{
    const ConfigFile::Snapshot snapshot = ConfigFile(configPath()).snapshot();
    const std::optional<qint64> offset = placeOf(snapshot, file);
    std::optional<qint32> page;
    for (const RecentBook &book : readRecentBooks(snapshot)) {
        if (book.file == file)
            page = qMax(book.page, 1);
    }
    if (!page && offset)
        page = pageOf(*offset, m_state.WordsPerPage);
    if (!page)
        return std::nullopt;
    return KnownPlace{
        *page, offset && pageOf(*offset, m_state.WordsPerPage) == *page ? offset : std::nullopt};
}

void Form1::showAtPlace(const QString &file, qint32 page, std::optional<qint64> offset)
{
    showAt(file, page);
    if (offset && pageOf(*offset, m_state.WordsPerPage) == page) {
        m_place.saved = *offset;
        scrollToPlace(*offset);
    }
}

void Form1::resumeBook(const QString &file)
{
    const std::optional<KnownPlace> known = knownPlace(file);
    showAtPlace(file, known ? known->page : 1, known ? known->offset : std::nullopt);
}

void Form1::openAtStart(const QString &file)
{
    const std::optional<KnownPlace> known = knownPlace(file);
    if (known && known->page > 1)
        m_offer = ResumeOffer{file, known->page, known->offset};
    else
        m_offer.reset();
    if (!guarded([&] { showAt(file, 1); }))
        m_offer.reset();
    showResumeOffer();
}

void Form1::showResumeOffer()
{
    const bool offered =
        m_offer && m_offer->file == m_state.CurrentFile && m_state.CurrentPage == 1;
    if (!offered)
        m_offer.reset();
    else
        m_resumeText->setText(QStringLiteral("上次读到第 %1 页").arg(m_offer->page));
    m_resumeNotice->setVisible(offered);
}

void Form1::returnToPlace()
{
    if (!m_offer || m_offer->file != m_state.CurrentFile)
        return;
    const ResumeOffer offer = *std::exchange(m_offer, std::nullopt);
    showAtPlace(offer.file, offer.page, offer.offset);
}

bool Form1::takeReadingInput(const FilterMessage &message)
{
    QEvent *event = message.event;
    if (!isInView(message.target, m_wb) || m_state.CurrentFile.isEmpty())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        m_autoScroll = true;
        return false;
    case QEvent::MouseButtonPress:
        m_autoScroll = false;
        return false;
    case QEvent::KeyPress: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool shift = modifiers == Qt::ShiftModifier;
        if (modifiers != Qt::NoModifier && !shift)
            return false;
        if ((key->key() == Qt::Key_Space && !shift) || (key->key() == Qt::Key_PageDown && !shift))
            readOn(1, 0);
        else if ((key->key() == Qt::Key_Space && shift) || (key->key() == Qt::Key_PageUp && !shift))
            readOn(-1, 0);
        else
            return false;
        return true;
    }
    case QEvent::Wheel: {
        const auto *wheel = static_cast<const QWheelEvent *>(event);
        const int delta = wheel->angleDelta().y();
        if (wheel->modifiers() != Qt::NoModifier || delta == 0)
            return false;
        readOn(delta < 0 ? 1 : -1, std::abs(delta) / 120.0 * QApplication::wheelScrollLines());
        return true;
    }
    default:
        return false;
    }
}

// A step that finds the view at the page's end goes on at the top of the next page; one at
// its top goes back to the end of the previous one.
void Form1::readOn(int direction, double lines)
{
    const quint64 shown = m_shownPages;
    m_wb->scrollBy(direction, lines, [this, direction, shown](bool moved) {
        if (m_leaving || moved || shown != m_shownPages)
            return;
        guarded([&] {
            if (direction > 0) {
                bNextClick();
            } else if (m_state.CurrentPage > 1) {
                bPreviousClick();
                m_wb->scrollToEnd();
            }
        });
    });
}

double Form1::readPercent() const
{
    return m_textLength > 0 ? 100.0 * double(qMin(topOffset(), m_textLength)) / double(m_textLength)
                            : 100.0;
}

QString Form1::pageToolTip()
{
    if (m_state.CurrentFile.isEmpty())
        return {};
    const qint64 top = topOffset();
    QString tip = readText(readPercent());
    const BookReading reading = currentReading();
    const ChapterTable chapters = chaptersOf(reading);
    if (!chapters.isEmpty() && chapters.offset(0) <= top) {
        const QString title = chapters.title(chapters.chapterAt(top)).toString();
        tip = convertScript(title, conversionOf(reading)) + QStringLiteral(" · ") + tip;
    }
    return tip;
}
