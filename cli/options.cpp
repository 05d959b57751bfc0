/*
 * Turns the command line into Options. Arguments are read left to right, and flags may sit among
 * the file names. Arguments that are not flags are skipped here and left in argc and argv for
 * forEachFile. "--" ends the flags. The first of --help, --version or an unknown flag stops
 * parsing, and its action decides what main does.
 */
#include "cli/options.h"

#include "tagwell_version.h"

#include <algorithm>

namespace cli {

const std::string_view Usage = R"(Usage: tagwell-convert [--keep-pre] [--escape-amp] [FILE...]
Write FILEs, or standard input, to standard output as an HTML fragment that
shows the text verbatim: every "<" as "&lt;", every ">" as "&gt;", the whole
inside <pre> and </pre>. The bytes are otherwise copied as they are, so a text
without a byte order mark, in UTF-8 or in any other encoding that is a superset
of ASCII, converts exactly.

A text that begins with a byte order mark keeps it, first: a UTF-8 one as it
is; UTF-16 (FF FE or FE FF) is converted as 16-bit characters and written in
UTF-16 of the same byte order. UTF-32 is refused. Of several FILEs the first
decides; the same mark at the start of a later one is dropped.

With no FILE, or when FILE is -, read standard input.

  --keep-pre    keep the <pre> and </pre> tags the text holds (by default they
                are removed first, so converting twice changes nothing)
  --escape-amp  also write "&" as "&amp;", before the signs, so that a page
                shows the text exactly as it is ("&lt;" in it stays "&lt;"),
                and a line feed more after <pre> where the text begins
                with a line break, which browsers drop there; off by
                default: it gives up the window's result, and converting
                twice then escapes twice
  --help        show this help and exit
  --version     show the version and exit
)";

const std::string_view VersionLine = "tagwell-convert " TAGWELL_VERSION_SHORT "\n";

#ifdef _WIN32
// Native literals, so that an argument can be compared with them as it is, in wide characters on
// Windows and in bytes elsewhere.
NativeView Options::dash()
{
    return L"-";
}
NativeView Options::dashDash()
{
    return L"--";
}
#else
NativeView Options::dash()
{
    return "-";
}
NativeView Options::dashDash()
{
    return "--";
}
#endif

namespace {
// Widens each ASCII character to compare it with the argument. The size check comes first because
// this form of std::equal reads as many characters of the argument as the ASCII text has.
bool is(NativeView arg, std::string_view ascii)
{
    return arg.size() == ascii.size() && std::equal(ascii.begin(), ascii.end(), arg.begin(), [](char a, NativeChar b) {
               return NativeChar(a) == b;
           });
}
} // namespace

Options parseOptions(int argc, NativeChar** argv)
{
    Options options;
    options.argc = argc;
    options.argv = argv;
    for (int i = 1; i < argc; ++i) {
        const NativeView arg = argv[i];
        // Names are skipped here, and so is a lone "-", which stands for standard input.
        if (arg.size() < 2 || arg[0] != NativeChar('-'))
            continue;
        // Arguments after "--" are all names, even "--help" or "-x".
        if (is(arg, "--"))
            break;
        if (is(arg, "--keep-pre")) {
            // Unchecked is the state under which the scan keeps the tags, since convertText
            // removes tags only when the state is Checked.
            options.state = tagwell::CheckState::Unchecked;
        } else if (is(arg, "--escape-amp")) {
            options.escapeAmp = true;
        } else if (is(arg, "--help")) {
            options.action = Options::Action::Help;
            // Returns at once, so whatever follows is never checked: "--help --bogus" shows the
            // help, while "--bogus --help" reports the unknown option.
            return options;
        } else if (is(arg, "--version")) {
            options.action = Options::Action::Version;
            return options;
        } else {
            options.action = Options::Action::UnknownOption;
            // Kept as a displayable narrow string because main prints it with fprintf.
            options.unknown = displayName(arg);
            return options;
        }
    }
    return options;
}

} // namespace cli
