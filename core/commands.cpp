/*
 * Carries out the window's commands on its text area, clipboard and launcher. run sends each
 * command through perform. A failure becomes a message, and the text area is always committed
 * afterwards, so the user sees what a command finished before any message appears.
 */
#include "core/commands.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace tagwell {

std::u16string_view helpAddress()
{
    return u"https://" TAGWELL_HELP_HOST "/apps/soft/?tagwell";
}

// Takes the cheapest route that gives the same text. An unchanged result is written back whole. An
// in-place plan is used when the area offers costs and planInPlace does not give up. Otherwise the
// whole text is replaced.
void convert(TextArea& area, const CheckBox& box)
{
    const CheckState state = box.checkState();
    Text text = area.text();
    // Written back as it is: a write that changes nothing makes no step.
    if (convertLeavesAsIs(std::u16string_view(text), state))
        return area.setText(std::move(text));
    // No costs means the area takes no in-place edits.
    if (const std::optional<InPlaceCosts> costs = area.inPlaceCosts()) {
        if (std::optional<ConversionPlan> plan = planInPlace(text, state, *costs))
            return area.setConverted(std::move(*plan));
    }
    area.setConvertedWhole(text, state);
}

void paste(TextArea& area, const Clipboard& clipboard)
{
    area.setText(clipboard.text());
}

void copy(const TextArea& area, Clipboard& clipboard)
{
    clipboard.setText(area.text());
}

void clear(TextArea& area)
{
    area.setText({});
}

void openHelp(Launcher& launcher)
{
    launcher.open(helpAddress());
}

namespace {

void perform(Command command, const CommandTargets& on)
{
    switch (command) {
    case Command::Paste:
        return paste(on.text, on.clipboard);
    case Command::Convert:
        return convert(on.text, on.pre);
    case Command::Copy:
        return copy(on.text, on.clipboard);
    case Command::Clear:
        return clear(on.text);
    case Command::OpenHelp:
        return openHelp(on.launcher);
    }
}

} // namespace

// Returns no message on success. A failure from commit replaces any failure from the command,
// because then the screen may not show the result.
std::optional<std::u16string> run(Command command, const CommandTargets& targets)
{
    std::optional<std::u16string> failure;
    try {
        perform(command, targets);
    } catch (const std::exception&) {
        failure = messageForCurrentException();
    }
    // Whatever the command finished reaches the screen before any message.
    try {
        // Only PlatformError and bad_alloc are caught here; anything else leaves run.
        targets.text.commit();
    } catch (const PlatformError& error) {
        failure = messageFor(error.failure());
    } catch (const std::bad_alloc&) {
        failure = messageFor(Failure::TextNotShown);
    }
    return failure;
}

} // namespace tagwell
