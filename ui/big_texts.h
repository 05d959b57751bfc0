// How the program's memory takes big texts: each in a mapping of its own,
// returned to the system when the history lets it go, so that a long session
// of big texts stays the size its history's bound allows.
#pragma once

namespace tagwell {

// Once, at start-up, before any big text.
void keepBigTextsApart();

} // namespace tagwell
