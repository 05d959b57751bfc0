/*
 * Builds the Qt window from the form's rows and keeps it working: twips become pixels by whole
 * division, each button's click is bound to its row's command, and runCommand runs that command
 * against the document, the Pre box, the clipboard and the launcher. While the command runs the
 * cursor is busy, and any failure text goes to a reporter that tests may replace. The margins are
 * measured once, in the constructor, and resizeEvent sizes WenBen from them. The first activation
 * gives the focus to the form's chosen control.
 */
#include "ui/main_window.h"

#include "platform/qt_text.h"
#include "ui/accessibility.h"
#include "ui/keys.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace tagwell {

namespace {

// The twips are truncated to a whole number, then divided whole. pixels(twips(p)) gives p back,
// but twips(pixels(t)) can fall short of t by less than one pixel's worth.
int pixels(double twips)
{
    return int(twips) / TwipsPerPixel;
}

double twips(int pixels)
{
    return double(pixels) * TwipsPerPixel;
}

layout::Size twipsOf(const QSize& size)
{
    return {twips(size.width()), twips(size.height())};
}

// Each widget is parented to the form, so Qt deletes it along with the window.
QWidget* makeControl(const form::Control& row, QWidget* parent)
{
    switch (row.kind) {
    case form::Kind::Button:
        return new QPushButton(toQString(row.caption), parent);
    case form::Kind::CheckBox:
        return new QCheckBox(toQString(row.caption), parent);
    case form::Kind::TextArea:
        return new QPlainTextEdit(parent);
    }
    return nullptr;
}

// Lets a command read Pre through the commands' CheckBox interface, reading the box's state at
// every call. It holds a reference, so it lives only as long as the runCommand call that makes it.
class PreBox : public CheckBox {
public:
    explicit PreBox(const QCheckBox& box) : box_(box) {}
    CheckState checkState() const override { return checkStateOf(box_); }

private:
    const QCheckBox& box_;
};

} // namespace

CheckState checkStateOf(const QCheckBox& box)
{
    switch (box.checkState()) {
    case Qt::Unchecked:
        return CheckState::Unchecked;
    case Qt::Checked:
        return CheckState::Checked;
    // Qt's third state is the commands' Grayed; any value outside the three reads as unchecked.
    case Qt::PartiallyChecked:
        return CheckState::Grayed;
    }
    return CheckState::Unchecked;
}

Form1::Form1(Clipboard& clipboard, Launcher& launcher, QWidget* parent, std::size_t historyBound)
    : QWidget(parent), clipboard_(clipboard), launcher_(launcher),
      reportFailure_(
          [](QWidget* owner, const QString& message) { QMessageBox::critical(owner, owner->windowTitle(), message); })
{
    setObjectName(u"Form1"_s);
    setWindowTitle(toQString(form::Caption));
    resize(pixels(form::ClientWidth), pixels(form::ClientHeight));

    QWidget* previous = nullptr;
    // controls_ follows the rows' order, which control(id) relies on when it uses the Id as an
    // index. The tab order follows the same order.
    for (std::size_t i = 0; i < form::Controls.size(); ++i) {
        const form::Control& row = form::Controls[i];
        QWidget* widget = controls_[i] = makeControl(row, this);
        widget->setObjectName(toQString(row.name));
        widget->setGeometry(pixels(row.left), pixels(row.top), pixels(row.width), pixels(row.height));
        if (previous != nullptr)
            setTabOrder(previous, widget);
        previous = widget;
        // Only buttons whose row has a command are connected; the lambda keeps its own copy of the
        // command.
        if (auto* button = qobject_cast<QPushButton*>(widget); button && row.click)
            connect(button, &QPushButton::clicked, this, [this, command = *row.click] { runCommand(command); });
    }
    ZhanTie = control<QPushButton>(form::Id::ZhanTie);
    ZhuanHuan = control<QPushButton>(form::Id::ZhuanHuan);
    FuZhi = control<QPushButton>(form::Id::FuZhi);
    QingKong = control<QPushButton>(form::Id::QingKong);
    GuanWang = control<QPushButton>(form::Id::GuanWang);
    Pre = control<QCheckBox>(form::Id::Pre);
    WenBen = control<QPlainTextEdit>(form::Id::WenBen);

    // Pre starts checked only for Checked; any other start state, Grayed included, leaves it
    // unchecked.
    Pre->setCheckState(form::PreAtStart == CheckState::Checked ? Qt::Checked : Qt::Unchecked);
    // Long lines wrap at the right edge, under a vertical bar that is always
    // there; Tab moves the focus on, as in every other control.
    WenBen->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    WenBen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    WenBen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WenBen->setTabChangesFocus(true);
    WenBen->setAccessibleName(toQString(form::TextAreaName));
    announceFormsAsWindows();
    // Made once WenBen is set up, because the document hands WenBen its first page as it is built.
    document_.emplace(*WenBen, historyBound);
    auto* keys = new DesktopKeys(*document_, this);
    // The key handling watches every control except the check box.
    for (std::size_t i = 0; i < form::Controls.size(); ++i)
        if (form::Controls[i].kind != form::Kind::CheckBox)
            keys->watch(*controls_[i]);

    // The window's load: the margins come from the layout as built, before
    // the window is shown.
    const layout::Margins margins = layout::measure(twipsOf(size()), twipsOf(WenBen->size()));
    HeightMargin = margins.height;
    WidthMargin = margins.width;
}

Form1::~Form1() = default;

template <class Widget> Widget* Form1::control(form::Id id) const
{
    // qobject_cast gives null when the widget is not of the asked type; only debug builds assert
    // on that.
    auto* widget = qobject_cast<Widget*>(controls_[std::size_t(id)]);
    Q_ASSERT(widget != nullptr);
    return widget;
}

void Form1::setFailureReporter(FailureReporter reporter)
{
    reportFailure_ = std::move(reporter);
}

void Form1::reportFailure(Failure failure)
{
    report(messageFor(failure));
}

void Form1::report(const std::u16string& message)
{
    reportFailure_(this, toQString(message));
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const std::optional<layout::Size> area = layout::textAreaSize({HeightMargin, WidthMargin}, twipsOf(size()));
    if (!area)
        return;
    // Height first, then width, always together.
    WenBen->resize(WenBen->width(), pixels(area->height));
    WenBen->resize(pixels(area->width), WenBen->height());
}

// activated_ makes this a one-time focus; on later activations Qt restores whatever had the focus.
bool Form1::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        controls_[std::size_t(form::FocusAtFirstActivation)]->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QWidget::event(event);
}

// The scope guard sits in an inner block, so the cursor is restored before report() opens its
// message, even if run throws.
void Form1::runCommand(Command command)
{
    std::optional<std::u16string> failure;
    {
        // A big text, a slow clipboard or a slow start of the browser can keep
        // a command running for seconds: the cursor says the window is at work
        // until the command is over, message or not.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        const PreBox pre(*Pre);
        failure = run(command, {*document_, pre, clipboard_, launcher_});
    }
    if (failure)
        report(*failure);
}

void connectLateFailures(Form1& window, LateFailures& clipboard, LateFailures& launcher)
{
    // Both sources feed the same slot. The window is the receiver, so Qt breaks these connections
    // when the window is destroyed.
    for (LateFailures* source : {&clipboard, &launcher})
        QObject::connect(source, &LateFailures::lateFailure, &window, &Form1::reportFailure);
}

} // namespace tagwell
