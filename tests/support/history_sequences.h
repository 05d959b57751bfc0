// Sequences of commands, typing, Undo and Redo, each row with the text and
// the history's state after it. Every front-end runs them through its own
// controls (the core's suite through UndoableText and the commands), so that
// no window's history can drift from the others' unseen.
//
// Typed text goes in at the end of the text. A sequence with a bound runs in
// a history of that many bytes; the sizes it reaches are those of
// core/history.h (a whole replacement keeps both texts, a Convert only the
// one before).
#pragma once

#include "core/history.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace history_sequences {

// Each act is one thing a front-end does through its controls. ConvertOn and ConvertOff are a
// Convert with the box checked and unchecked: the Off rows escape a text's own pre tags.
enum class Act { Paste, ConvertOn, ConvertOff, Clear, Type, Undo, Redo };

struct Row {
    Act act;
    // Empty for the acts that read nothing.
    std::u16string_view with; // what Paste finds on the clipboard; what Type types
    // The whole text expected once the act is done; an Undo or Redo at either end expects it
    // unchanged.
    std::u16string_view text; // after the row
    // Whether Undo is expected to be possible after the row, and on the next line, Redo.
    bool canUndo;
    bool canRedo;
};

// The rows run in order from an empty text and an empty history, as the sequences that undo back
// to "" show.
struct Sequence {
    const char* name;
    // The history's size in bytes.
    std::size_t bound;
    std::vector<Row> rows;
};

inline constexpr std::size_t Roomy = tagwell::DefaultHistoryBound;

// Built once, on the first call, and every caller gets the same vector.
inline const std::vector<Sequence>& all()
{
    using enum Act;
    // At two bytes per unit, a first Paste of 10 characters costs 20 bytes and a second one costs
    // 40. Together that is 60, past a bound of 40, so the first step goes. A Convert keeps only
    // the 10 characters before it, so 20 + 20 fits. A 25-character Paste over 10 characters costs
    // 70 and keeps no history at all.
    static const std::vector<Sequence> sequences = {
        {"a Clear of an empty text makes no step",
         Roomy,
         {
             {Paste, u"X", u"X", true, false},
             {Clear, {}, u"", true, false},
             {Clear, {}, u"", true, false},
             {Undo, {}, u"X", true, true},
             {Undo, {}, u"", false, true},
             {Undo, {}, u"", false, true},
             {Redo, {}, u"X", true, true},
             {Redo, {}, u"", true, false},
             {Redo, {}, u"", true, false},
         }},
        {"a second Convert with the box on makes no step",
         Roomy,
         {
             {Paste, u"a<b>", u"a<b>", true, false},
             {ConvertOn, {}, u"<pre>a&lt;b&gt;</pre>", true, false},
             {ConvertOn, {}, u"<pre>a&lt;b&gt;</pre>", true, false},
             {Undo, {}, u"a<b>", true, true},
             {Redo, {}, u"<pre>a&lt;b&gt;</pre>", true, false},
         }},
        {"with the box off every Convert is a step of its own",
         Roomy,
         {
             {Paste, u"<pre>i</pre>", u"<pre>i</pre>", true, false},
             {ConvertOff, {}, u"<pre>&lt;pre&gt;i&lt;/pre&gt;</pre>", true, false},
             {ConvertOff, {}, u"<pre>&lt;pre&gt;&lt;pre&gt;i&lt;/pre&gt;&lt;/pre&gt;</pre>", true, false},
             {Undo, {}, u"<pre>&lt;pre&gt;i&lt;/pre&gt;</pre>", true, true},
             {Undo, {}, u"<pre>i</pre>", true, true},
             {ConvertOn, {}, u"<pre>i</pre>", true, true},
             {Redo, {}, u"<pre>&lt;pre&gt;i&lt;/pre&gt;</pre>", true, true},
         }},
        {"a change after Undo drops the Redo steps, a command that changes nothing keeps them",
         Roomy,
         {
             {Paste, u"x", u"x", true, false},
             {Paste, u"y", u"y", true, false},
             {Undo, {}, u"x", true, true},
             {Paste, u"x", u"x", true, true},
             {Redo, {}, u"y", true, false},
             {Undo, {}, u"x", true, true},
             {Clear, {}, u"", true, false},
             {Redo, {}, u"", true, false},
             {Undo, {}, u"x", true, true},
             {Undo, {}, u"", false, true},
         }},
        {"typing is a step of its own, and a command starts a new one",
         Roomy,
         {
             {Type, u"ab", u"ab", true, false},
             {Type, u"cd", u"abcd", true, false},
             {Paste, u"P", u"P", true, false},
             {Type, u"q", u"Pq", true, false},
             {Undo, {}, u"P", true, true},
             {Undo, {}, u"abcd", true, true},
             {Undo, {}, u"", false, true},
             {Redo, {}, u"abcd", true, true},
             {Type, u"e", u"abcde", true, false},
             {Redo, {}, u"abcde", true, false},
         }},
        {"typing after a command that changed nothing starts a new step",
         Roomy,
         {
             {Type, u"ab", u"ab", true, false},
             {Paste, u"ab", u"ab", true, false},
             {Type, u"c", u"abc", true, false},
             {Undo, {}, u"ab", true, true},
             {Undo, {}, u"", false, true},
         }},
        {"line breaks of every kind come back exactly",
         Roomy,
         {
             {Paste, u"a\r\nb\rc\n\U0001F600<pre>", u"a\r\nb\rc\n\U0001F600<pre>", true, false},
             {ConvertOn, {}, u"<pre>a\r\nb\rc\n\U0001F600</pre>", true, false},
             {Clear, {}, u"", true, false},
             {Undo, {}, u"<pre>a\r\nb\rc\n\U0001F600</pre>", true, true},
             {Undo, {}, u"a\r\nb\rc\n\U0001F600<pre>", true, true},
             {Redo, {}, u"<pre>a\r\nb\rc\n\U0001F600</pre>", true, true},
         }},
        // 40 bytes: two steps of 20 fit, not three.
        {"past the bound the oldest step goes",
         40,
         {
             {Paste, u"0123456789", u"0123456789", true, false},
             {Paste, u"abcdefghij", u"abcdefghij", true, false},
             {Undo, {}, u"0123456789", false, true},
             {Undo, {}, u"0123456789", false, true},
             {Redo, {}, u"abcdefghij", true, false},
         }},
        {"a Convert keeps only the text before it, and its Redo stays within the bound",
         40,
         {
             {Paste, u"0123456789", u"0123456789", true, false},
             {ConvertOn, {}, u"<pre>0123456789</pre>", true, false},
             {Undo, {}, u"0123456789", true, true},
             {Undo, {}, u"", false, true},
             {Redo, {}, u"0123456789", true, true},
             {Redo, {}, u"<pre>0123456789</pre>", true, false},
         }},
        {"a step larger than the bound keeps no history, and the text stays",
         40,
         {
             {Paste, u"0123456789", u"0123456789", true, false},
             {Paste, u"abcdefghijklmnopqrstuvwxy", u"abcdefghijklmnopqrstuvwxy", false, false},
             {Undo, {}, u"abcdefghijklmnopqrstuvwxy", false, false},
             {Clear, {}, u"", false, false},
             {Paste, u"0123", u"0123", true, false},
             {Undo, {}, u"", false, true},
         }},
    };
    return sequences;
}

} // namespace history_sequences
