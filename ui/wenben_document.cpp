#include "ui/wenben_document.h"

#include "core/conversion_pieces.h"
#include "core/scanner.h"
#include "platform/qt_text.h"

#include <QMetaObject>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

using namespace Qt::StringLiterals;

namespace tagwell {

namespace {

// Whether the character at `i` is one the widget would not give back as it
// was written: it holds every line break as one kind, a lone CR and the
// separators among them, and is not made for NUL, other control characters
// or lone surrogates. Steps over a surrogate pair.
bool bends(std::u16string_view text, std::size_t& i)
{
    const char16_t c = text[i++];
    if (c >= 0x20 && c < 0x7F)
        return false;
    if (c < 0x20)
        return c != u'\t' && c != u'\n';
    if (c >= 0xD800 && c < 0xDC00) {
        if (i == text.size() || text[i] < 0xDC00 || text[i] >= 0xE000)
            return true;
        ++i;
        return false;
    }
    return (c >= 0xDC00 && c < 0xE000) || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC ||
           c == 0x7F;
}

// Whether the widget would give `text` back other than as written. Most
// texts hold none of those characters: eight at a step rule them out.
bool widgetWouldBend(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
#ifdef TAGWELL_SSE2
        if (i + 8 <= text.size()) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            const auto is = [&v](int mask, int value) {
                return _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(mask))), _mm_set1_epi16(short(value)));
            };
            const __m128i control = _mm_andnot_si128(
                _mm_or_si128(is(0xFFFF, u'\t'), is(0xFFFF, u'\n')),
                _mm_cmplt_epi16(_mm_xor_si128(v, _mm_set1_epi16(short(0x8000))), _mm_set1_epi16(short(0x8020))));
            const __m128i odd =
                _mm_or_si128(_mm_or_si128(is(0xFFFF, 0x7F), is(0xF800, 0xD800)),
                             _mm_or_si128(_mm_or_si128(is(0xFFFE, 0x2028), is(0xFFFE, 0xFDD0)), is(0xFFFF, 0xFFFC)));
            if (_mm_movemask_epi8(_mm_or_si128(control, odd)) == 0) {
                i += 8;
                continue;
            }
            // One of the eight may bend (or be half of a pair): each in turn.
            for (const std::size_t stop = i + 8; i < stop;)
                if (bends(text, i))
                    return true;
            continue;
        }
#endif
        if (bends(text, i))
            return true;
    }
    return false;
}

// Measured with tagwell-bench: one edit in place costs the widget about as
// much as replacing a hundred characters of its whole text, and every edit
// within a line longer than this costs in proportion to the line.
constexpr InPlaceCosts WidgetCosts{100, 16 * 1024};

// Where a line is longer than this, the widget lays it out as soon as it
// comes in, at a cost like the whole of a big text's.
constexpr std::size_t LongestLineShownAtOnce = 4096;

// A step that changes nothing at all: a character put in and taken out in
// one edit. Each page after the first opens with one; a page that later ones
// follow has one to redo, whose redo is a step on to the next page. Either
// is told by where it stands in the page's history.
void takeStep(QTextDocument& document)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.insertText(u"\u2060"_s);
    cursor.setPosition(0, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

} // namespace

WenBenText::WenBenText(QPlainTextEdit& edit, std::size_t historyBound) : edit_(edit), history_(historyBound)
{
    auto first = std::make_unique<QTextDocument>();
    first->setDocumentLayout(new QPlainTextDocumentLayout(first.get()));
    watch(*first);
    Page opening;
    opening.document = std::move(first);
    opening.ownSteps = true;
    opening.opening = false;
    pages_.push_back(std::move(opening));
    show(0);
}

WenBenText::~WenBenText()
{
    // The widget outlives this: it must not keep a page that goes with it.
    writing_ = true;
    edit_.setDocument(nullptr);
}

QTextDocument& WenBenText::document() const
{
    return *pages_[current_].document;
}

void WenBenText::watch(QTextDocument& document)
{
    connect(&document, &QTextDocument::contentsChanged, this, [this, &document] { changed(&document); });
    // Typing after an Undo starts a new branch: the texts of the old one,
    // and the pages after this one, are out of reach.
    connect(&document, &QTextDocument::undoCommandAdded, this, [this, &document] {
        if (writing_ || &document != &this->document())
            return;
        page().ownSteps = true;
        forgetFrom(undoPosition());
        dropLaterPages();
    });
}

void WenBenText::changed(QTextDocument* changedDocument)
{
    if (writing_ || changedDocument != &document())
        return;
    written_.reset();
    // The widget's own Undo and Redo end at a page's opening step and at the
    // step on to the next page: there the page turns, once Qt is done.
    Turn turn = Turn::None;
    if (current_ > 0 && undoPosition() == 0)
        turn = Turn::Back;
    else if (current_ + 1 < pages_.size() && page().stepOnAt == undoPosition())
        turn = Turn::Forward;
    if (turn == Turn::None)
        return noticeEdit();
    turn_ = turn;
    QMetaObject::invokeMethod(this, &WenBenText::settle, Qt::QueuedConnection);
}

void WenBenText::settle()
{
    const Turn turn = std::exchange(turn_, Turn::None);
    if (turn == Turn::None)
        return;
    writing_ = true;
    if (turn == Turn::Back) {
        Page& before = pages_[current_ - 1];
        giveStepOn(before, thaw(current_ - 1));
        history_.undo();
        show(current_ - 1);
    } else {
        document().undo(); // the step on, to be redone again next time
        Page& next = pages_[current_ + 1];
        if (next.document) {
            next.document->redo();
        } else {
            // Built as it stands after its opening step, without the step
            // on that it had before it was frozen.
            QTextDocument& built = thaw(current_ + 1);
            if (current_ + 2 < pages_.size())
                giveStepOn(next, built);
            // Its Convert in place is the next step to redo.
            if (next.convertedInPlace)
                built.undo();
        }
        history_.redo();
        show(current_ + 1);
    }
    writing_ = false;
}

void WenBenText::show(std::size_t index)
{
    current_ = index;
    QTextDocument& shown = document();
    // A new font makes the document lay out every line anew.
    if (shown.defaultFont() != edit_.font())
        shown.setDefaultFont(edit_.font());
    // Handed a document, the widget lays out all of its lines again.
    if (edit_.document() != &shown) {
        const bool wasWriting = std::exchange(writing_, true);
        edit_.setDocument(&shown);
        writing_ = wasWriting;
    }
    written_.reset();
    lastPosition_ = undoPosition();
    freezeFarPages();
}

void WenBenText::freezeFarPages()
{
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Page& far = pages_[i];
        if (!far.document || far.ownSteps || (i + 1 >= current_ && i <= current_ + 1))
            continue;
        std::optional<Text> beforeConvert = std::exchange(far.beforeConvert, std::nullopt);
        if (far.remade && !pages_[i - 1].ownSteps) {
            // Converted again from the page before when it is needed: that
            // page's text is what its opening step left, for as long as
            // this page follows it.
            far.exact.clear();
        } else if (beforeConvert) {
            // Built again from the text before its Convert in place, which
            // is converted anew.
            far.exact.clear();
            if (widgetWouldBend(*beforeConvert))
                far.exact.insert_or_assign(far.openedAt, std::move(*beforeConvert));
            else
                far.frozen = toQString(*beforeConvert);
        } else if (!far.exact.count(far.openedAt)) {
            // Its text is what its opening step left, wherever its history
            // stands: the steps on either side of that change nothing.
            // Kept as the document gives it, its line breaks as U+2029,
            // which a page built again reads as line breaks too.
            far.frozen = far.document->toRawText();
        }
        far.document.reset();
        far.stepOnAt.reset();
    }
}

// The text of a page that has no steps of its own but a Convert in place,
// as it stands at its end: what the next page was made from.
Text WenBenText::textOf(std::size_t index) const
{
    const Page& page = pages_[index];
    if (!page.convertedInPlace)
        return baseOf(index);
    return convertText(std::u16string_view(baseOf(index)), *page.convertedInPlace);
}

// The text that its opening step left.
Text WenBenText::baseOf(std::size_t index) const
{
    const Page& page = pages_[index];
    if (const auto known = page.exact.find(page.openedAt); known != page.exact.end())
        return known->second;
    if (page.beforeConvert)
        return *page.beforeConvert;
    QString raw;
    if (page.document)
        raw = page.document->toRawText();
    else if (page.frozen)
        raw = *page.frozen;
    else
        return convertText(std::u16string_view(textOf(index - 1)), *page.remade);
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw.toStdU16String();
}

// A step for Redo to take on to the next page: taken, then undone.
void WenBenText::giveStepOn(Page& page, QTextDocument& document)
{
    takeStep(document);
    page.stepOnAt = document.availableUndoSteps();
    document.undo();
}

QTextDocument& WenBenText::thaw(std::size_t index)
{
    Page& page = pages_[index];
    if (!page.document) {
        const auto known = page.exact.find(page.openedAt);
        if (known != page.exact.end()) {
            page.document = buildPage(viewAsQString(known->second), page.opening);
        } else if (page.frozen) {
            page.document = buildPage(*page.frozen, page.opening);
        } else {
            Text text = baseOf(index);
            page.document = buildPage(viewAsQString(text), page.opening);
            if (widgetWouldBend(text))
                page.exact.insert_or_assign(page.openedAt, std::move(text));
        }
        page.frozen.reset();
        if (page.convertedInPlace) {
            // Its Convert again, as one step: the plan is the one it had,
            // made of the same text with the same costs.
            Text before = baseOf(index);
            const CheckState state = *page.convertedInPlace;
            std::optional<ConversionPlan> plan = planInPlace(before, state, WidgetCosts);
            if (!plan) {
                Text result = convertText(std::u16string_view(before), state);
                const std::size_t size = result.size();
                plan = ConversionPlan{std::move(result), {Replacement{0, before.size(), 0, size}}, state};
            }
            const auto known = page.exact.find(page.openedAt);
            const bool wasWriting = std::exchange(writing_, true);
            applyInPlace(*page.document, placedOf(*plan, known != page.exact.end() ? &known->second : nullptr));
            writing_ = wasWriting;
            if (widgetWouldBend(plan->result))
                page.exact.insert_or_assign(page.document->availableUndoSteps(), std::move(plan->result));
            page.beforeConvert = std::move(before);
        }
        watch(*page.document);
    }
    return *page.document;
}

void WenBenText::dropLaterPages()
{
    pages_.erase(pages_.begin() + std::ptrdiff_t(current_ + 1), pages_.end());
    (void)history_.dropUndone();
}

// The oldest pages go, as the history bids: the first that stays opens the
// history, with no step before it and a text of its own.
void WenBenText::dropOldestPages(std::size_t count)
{
    if (count == 0)
        return;
    Page& first = pages_[count];
    if (first.remade && !first.document && !first.frozen && !first.exact.count(first.openedAt)) {
        Text text = baseOf(count);
        if (widgetWouldBend(text))
            first.exact.insert_or_assign(first.openedAt, std::move(text));
        else
            first.frozen = toQString(text);
    }
    first.remade.reset();
    pages_.erase(pages_.begin(), pages_.begin() + std::ptrdiff_t(count));
    current_ -= count;

    Page& page = pages_.front();
    page.opening = false;
    if (!page.document) {
        auto known = page.exact.extract(page.openedAt);
        page.exact.clear();
        if (known)
            page.exact.insert_or_assign(0, std::move(known.mapped()));
        page.openedAt = 0;
        return;
    }
    // Its text as it stands now is where its history starts.
    QTextDocument& document = *page.document;
    std::optional<Text> exact;
    if (auto known = page.exact.extract(document.availableUndoSteps()))
        exact = std::move(known.mapped());
    const bool wasWriting = std::exchange(writing_, true);
    document.clearUndoRedoStacks();
    document.setModified(false);
    writing_ = wasWriting;
    page.exact.clear();
    if (exact)
        page.exact.insert_or_assign(0, std::move(*exact));
    page.openedAt = 0;
    page.ownSteps = false;
    page.convertedInPlace.reset();
    page.beforeConvert.reset();
    page.stepOnAt.reset();
    if (current_ > 0)
        giveStepOn(page, document);
    else
        lastPosition_ = undoPosition();
}

const Text* WenBenText::exactText() const
{
    const auto& exact = pages_[current_].exact;
    const auto known = exact.find(undoPosition());
    return known != exact.end() ? &known->second : nullptr;
}

Text WenBenText::text() const
{
    // Reading settles the history as every later step would; nothing the
    // user sees changes but the page Qt's Undo or Redo already went to.
    const_cast<WenBenText*>(this)->settle();
    if (pending_)
        return *pending_;
    return shownText();
}

// Whether the text shown is `text`, as the history asks (a write that leaves
// it as it was makes no step), and how long it is: read without a copy
// where it is kept.
bool WenBenText::shows(const Text& text, std::size_t& size) const
{
    const Text* kept = exactText();
    if (kept == nullptr && written_)
        kept = &*written_;
    if (kept != nullptr) {
        size = kept->size();
        return !makesStep(*kept, text);
    }
    // The widget holds each line break as one character, as LF reads.
    size = std::size_t(document().characterCount() - 1);
    return size == text.size() && !makesStep(widgetText(), text);
}

Text WenBenText::shownText() const
{
    if (const Text* exact = exactText())
        return *exact;
    if (written_)
        return *written_;
    return widgetText();
}

Text WenBenText::widgetText() const
{
    // Each paragraph ends in U+2029 in the raw text; plain text has LF there.
    // toPlainText() would also turn no-break spaces into spaces.
    QString raw = document().toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw.toStdU16String();
}

void WenBenText::setText(Text text)
{
    pending_ = std::move(text);
    pendingEdits_.reset();
    pendingPage_.reset();
    pendingConvert_.reset();
    pendingBends_.reset();
}

void WenBenText::setConvertedWhole(const Text& text, CheckState state)
{
    // The page takes the result in as it is converted, on the other core:
    // taking a text in costs the widget far more than converting it.
    Text result;
    std::unique_ptr<QTextDocument> built = takeIn(text, [&](QTextCursor& end) {
        result =
            convertInPieces(text, state, [&end](std::u16string_view piece) { end.insertText(viewAsQString(piece)); });
    });
    // Convert changes only signs and tags, never a character that the
    // widget would not give back: its result bends where its text did, which
    // is where that text was kept exact.
    const bool bends = exactText() != nullptr;
    setText(std::move(result));
    pendingPage_ = std::move(built);
    pendingConvert_ = state;
    pendingBends_ = bends;
}

std::optional<InPlaceCosts> WenBenText::inPlaceCosts() const
{
    return WidgetCosts;
}

void WenBenText::setConverted(ConversionPlan plan)
{
    // The plan is of the text as the widget holds it now: a command runs to
    // its end before any other event, and an earlier write of its own would
    // have given the whole text.
    if (plan.inPlace.empty() || pending_)
        return setText(std::move(plan.result));

    pendingEdits_ = placedOf(plan, exactText());
    pending_ = std::move(plan.result);
    pendingConvert_ = plan.state;
    pendingBends_ = exactText() != nullptr;
}

// The plan's replacements in the widget's positions, for a text that the
// widget holds as `exact` gives it, or as it was written where that is none.
std::vector<WenBenText::Placed> WenBenText::placedOf(const ConversionPlan& plan, const Text* exact) const
{
    // The widget holds CR only where the program wrote a text it kept exact;
    // there a CR LF is one of its positions.
    std::size_t pairs = 0;
    std::size_t nextPair = exact != nullptr ? exact->find(u"\r\n") : Text::npos;
    const auto position = [&](std::size_t index) {
        while (nextPair != Text::npos && nextPair + 2 <= index) {
            ++pairs;
            nextPair = exact->find(u"\r\n", nextPair + 2);
        }
        return int(index - pairs);
    };
    std::vector<Placed> placed;
    placed.reserve(plan.inPlace.size());
    const QStringView result(plan.result);
    for (const Replacement& r : plan.inPlace) {
        const int start = position(r.start);
        placed.push_back({start, position(r.end),
                          result.sliced(qsizetype(r.resultStart), qsizetype(r.resultEnd - r.resultStart)).toString()});
    }
    return placed;
}

int WenBenText::undoPosition() const
{
    return document().availableUndoSteps();
}

void WenBenText::forgetFrom(int position)
{
    auto& exact = page().exact;
    exact.erase(exact.lower_bound(position), exact.end());
}

void WenBenText::noticeEdit()
{
    // Undo and Redo move along the history; an edit that joins the step it
    // follows (typing on) changes the text where it stands.
    const int now = undoPosition();
    if (now == lastPosition_)
        forgetFrom(now);
    lastPosition_ = now;
}

void WenBenText::commit()
{
    if (!pending_)
        return;
    Text text = std::move(*pending_);
    pending_.reset();
    const std::optional<std::vector<Placed>> placed = std::exchange(pendingEdits_, std::nullopt);
    std::unique_ptr<QTextDocument> built = std::move(pendingPage_);
    const std::optional<CheckState> remade = std::exchange(pendingConvert_, std::nullopt);
    const std::optional<bool> bends = std::exchange(pendingBends_, std::nullopt);
    std::size_t before = 0;
    if (shows(text, before)) {
        const bool wasWriting = std::exchange(writing_, true);
        if (edit_.document() != &document())
            edit_.setDocument(&document());
        writing_ = wasWriting;
        // Qt joins an edit to the one before only while the document is
        // modified: what the user types next is a step of its own.
        document().setModified(false);
        return;
    }
    if (placed) {
        // A Convert in place right after the page's opening step can be
        // made again from the text before it: the page need not keep its
        // document once far.
        const bool again = current_ > 0 && !page().ownSteps && !page().convertedInPlace &&
                           undoPosition() == page().openedAt && remade.has_value();
        std::optional<Text> beforeConvert;
        if (again)
            beforeConvert = shownText();
        editInPlace(std::move(text), *placed, bends);
        if (!again)
            return;
        const std::size_t grown = 2 * beforeConvert->size();
        page().ownSteps = false;
        page().convertedInPlace = remade;
        page().beforeConvert = std::move(beforeConvert);
        return dropOldestPages(history_.grow(grown).oldest);
    }
    const std::size_t bytes = wholeStepBytes(before, text.size(), remade.has_value());
    if (built)
        addPage(std::move(built), std::move(text), remade, bytes, bends);
    else
        openPage(std::move(text), bytes);
}

// A document for a page, with the widget's plain-text layout from the start:
// without one, Qt would make a rich-text layout on the way, which lays out
// all of the text (seconds for a long line).
std::unique_ptr<QTextDocument> WenBenText::newPage() const
{
    auto page = std::make_unique<QTextDocument>();
    page->setDocumentLayout(new QPlainTextDocumentLayout(page.get()));
    page->setDefaultFont(edit_.font());
    return page;
}

// A new page takes its text in once the widget shows it, as setPlainText()
// does, with no history: the widget lays out every line of a document it is
// handed, at a cost in time and memory for each, but only the lines it shows
// of a text that comes in. That is, but for a very long line, which the
// widget would lay out at once, for seconds: a text with one is built aside
// and handed over. Until the command's commit the history is as it was; a
// failure on the way shows the page of before again.
std::unique_ptr<QTextDocument> WenBenText::takeIn(const Text& text, const std::function<void(QTextCursor&)>& fill)
{
    std::unique_ptr<QTextDocument> built = newPage();
    built->setUndoRedoEnabled(false);
    const bool wasWriting = std::exchange(writing_, true);
    if (!hasLineLongerThan(text, LongestLineShownAtOnce))
        edit_.setDocument(built.get());
    try {
        QTextCursor end(built.get());
        end.beginEditBlock();
        fill(end);
        end.endEditBlock();
    } catch (...) {
        if (edit_.document() != &document())
            edit_.setDocument(&document());
        writing_ = wasWriting;
        throw;
    }
    writing_ = wasWriting;
    open(*built);
    return built;
}

// Its history from here on: the opening step first.
void WenBenText::open(QTextDocument& built)
{
    built.setUndoRedoEnabled(true);
    takeStep(built);
    built.setModified(false);
}

// Built aside, for a page that was frozen and is shown again.
std::unique_ptr<QTextDocument> WenBenText::buildPage(const QString& text, bool opening) const
{
    std::unique_ptr<QTextDocument> built = newPage();
    built->setUndoRedoEnabled(false);
    built->setPlainText(text);
    if (opening) {
        open(*built);
    } else {
        built->setUndoRedoEnabled(true);
        built->setModified(false);
    }
    return built;
}

void WenBenText::openPage(Text text, std::size_t bytes)
{
    std::unique_ptr<QTextDocument> built =
        takeIn(text, [&text](QTextCursor& end) { end.insertText(viewAsQString(text)); });
    addPage(std::move(built), std::move(text), std::nullopt, bytes);
}

void WenBenText::addPage(std::unique_ptr<QTextDocument> built, Text text, std::optional<CheckState> remade,
                         std::size_t bytes, std::optional<bool> bends)
{
    forgetFrom(undoPosition() + 1); // the steps that Redo had are replaced
    dropLaterPages();
    // A Convert in place that was undone goes with them: the page ends
    // before it.
    if (page().convertedInPlace && undoPosition() == page().openedAt) {
        page().convertedInPlace.reset();
        page().beforeConvert.reset();
    }
    watch(*built);
    const int openedAt = built->availableUndoSteps();
    Page page;
    page.document = std::move(built);
    page.openedAt = openedAt;
    page.remade = remade;
    pages_.push_back(std::move(page));
    show(pages_.size() - 1);
    keepWritten(std::move(text), bends);
    History::Dropped dropped;
    try {
        dropped = history_.add(bytes);
    } catch (const std::bad_alloc&) {
        // The page is shown: the history before it goes.
        history_.clear();
        dropOldestPages(current_);
        throw PlatformError(Failure::HistoryLost);
    }
    dropOldestPages(dropped.oldest);
}

void WenBenText::editInPlace(Text text, const std::vector<Placed>& placed, std::optional<bool> bends)
{
    forgetFrom(undoPosition() + 1);
    dropLaterPages();
    page().ownSteps = true;
    writing_ = true;
    applyInPlace(document(), placed);
    writing_ = false;
    lastPosition_ = undoPosition();
    keepWritten(std::move(text), bends);
}

// One step: the replacements from the last to the first.
void WenBenText::applyInPlace(QTextDocument& document, const std::vector<Placed>& placed)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (auto e = placed.rbegin(); e != placed.rend(); ++e) {
        cursor.setPosition(e->start);
        cursor.setPosition(e->end, QTextCursor::KeepAnchor);
        cursor.insertText(e->replacement);
    }
    cursor.endEditBlock();
    // What the user types next is a step of its own, not part of this one.
    document.setModified(false);
}

void WenBenText::keepWritten(Text text, std::optional<bool> bends)
{
    // Scanned only where the writer could not tell.
    if (bends ? *bends : widgetWouldBend(text)) {
        page().exact.insert_or_assign(undoPosition(), std::move(text));
        written_.reset();
    } else {
        written_ = std::move(text);
    }
}

} // namespace tagwell
