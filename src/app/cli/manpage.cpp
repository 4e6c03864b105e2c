/*
 * Turns the ManPage tables into man(7) roff text, and writes a bash completion script from a list
 * of sub-commands with their options. roffText escapes each piece of user text. roffParagraphs
 * refills help-text paragraphs through roffText. manPageRoff assembles the .TH header, NAME,
 * SYNOPSIS and each section with its tagged items. bashCompletion emits one shell function that
 * first finds the sub-command among the typed words, then completes by that command's options.
 * Both results are plain strings, and nothing here writes to a file.
 */
#include "app/cli/manpage.h"

namespace tavrex {

QString roffText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    // A backslash becomes \e, roff's printable backslash, and a hyphen becomes \- so it prints as
    // a minus; for example "--db" becomes "\-\-db".
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            out += QStringLiteral("\\-");
        else
            out += c;
    }
    // A line starting with a dot or an apostrophe would be read as a roff request, so the
    // zero-width \& is put in front; ".sqlite" becomes "\&.sqlite".
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

namespace {

// Paragraphs of plain text: a blank line starts a new paragraph (with
// separator, ".PP" or ".IP" inside an item); other line breaks are the help
// text's own wrapping, and man fills the lines again.
QString roffParagraphs(const QString &text, const QString &separator)
{
    QString out;
    bool first = true;
    // Paragraphs are split only on an exact double newline. simplified() then folds the help
    // text's own line breaks and runs of spaces into single spaces, and pieces made only of
    // whitespace are skipped.
    for (const QString &para : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        const QString filled = para.simplified();
        if (filled.isEmpty())
            continue;
        // The separator goes only between paragraphs, so a one-paragraph text gets no .PP or .IP.
        if (!first)
            out += separator + QLatin1Char('\n');
        first = false;
        out += roffText(filled) + QLatin1Char('\n');
    }
    return out;
}

// The words go inside the single quotes of compgen -W and are not quoted one by one.
QString shellWords(const QStringList &words)
{
    return words.join(QLatin1Char(' '));
}

} // namespace

QString manPageRoff(const ManPage &page, const QString &version)
{
    QString out;
    // The name is upper-cased for the header and is not passed through roffText; the date field
    // stays empty so the output does not change from run to run.
    out += QStringLiteral(".TH \"%1\" 1 \"\" \"%1 %2\" \"User Commands\"\n").arg(page.name.toUpper(), version);
    out += QStringLiteral(".SH NAME\n") + roffText(page.name) + QStringLiteral(" \\- ") + roffText(page.summary)
           + QLatin1Char('\n');
    out += QStringLiteral(".SH SYNOPSIS\n");
    // .br keeps each synopsis form on its own line, which man would otherwise fill into one.
    for (qsizetype i = 0; i < page.synopsis.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(".br\n");
        out += roffText(page.synopsis[i]) + QLatin1Char('\n');
    }
    for (const ManSection &section : page.sections) {
        // Section titles are upper-cased but not escaped.
        out += QStringLiteral(".SH ") + section.title.toUpper() + QLatin1Char('\n');
        out += roffParagraphs(section.text, QStringLiteral(".PP"));
        for (const ManItem &item : section.items) {
            // .TP with .B prints the term in bold and indents its text; .IP between the item's
            // paragraphs keeps them at that indent.
            out += QStringLiteral(".TP\n.B ") + roffText(item.term) + QLatin1Char('\n');
            out += roffParagraphs(item.text, QStringLiteral(".IP"));
        }
    }
    return out;
}

QString bashCompletion(const QString &program, const QStringList &globalOptions,
                       const QList<CompletionCommand> &commands)
{
    QStringList names;
    for (const CompletionCommand &c : commands)
        names << c.name;
    // The shell function name is "_" plus the program name with hyphens turned into underscores,
    // so "tavrex-cli" gives "_tavrex_cli".
    QString fn = QStringLiteral("_") + QString(program).replace(QLatin1Char('-'), QLatin1Char('_'));
    QString out;
    out += QStringLiteral("# bash completion for %1 (made by %1 --bash-completion)\n").arg(program);
    out += fn + QStringLiteral("()\n{\n");
    // Scans the words before the cursor for the first one that is not an option, skipping the
    // value after --program-dir; that word is the sub-command. The script needs bash-completion's
    // _init_completion and _filedir.
    out += QStringLiteral("    local cur prev words cword\n"
                          "    _init_completion || return\n"
                          "    local i command=\"\"\n"
                          "    for ((i = 1; i < cword; i++)); do\n"
                          "        case \"${words[i]}\" in\n"
                          "            --program-dir) ((i++)) ;;\n"
                          "            -*) ;;\n"
                          "            *) command=\"${words[i]}\"; break ;;\n"
                          "        esac\n"
                          "    done\n"
                          "    if [[ -z $command ]]; then\n"
                          "        case \"$prev\" in\n"
                          "            --program-dir) _filedir -d; return ;;\n"
                          "        esac\n"
                          "        if [[ $cur == -* ]]; then\n");
    // With no sub-command yet, a word starting with "-" completes the global options, and any
    // other word completes the command names.
    out += QStringLiteral("            COMPREPLY=($(compgen -W '%1' -- \"$cur\"))\n").arg(shellWords(globalOptions));
    out += QStringLiteral("        else\n");
    out += QStringLiteral("            COMPREPLY=($(compgen -W '%1' -- \"$cur\"))\n").arg(shellWords(names));
    out += QStringLiteral("        fi\n        return\n    fi\n    case \"$command\" in\n");
    for (const CompletionCommand &c : commands) {
        out += QStringLiteral("        %1)\n").arg(c.name);
        // The file-valued options, joined with "|", form one case pattern, so the word after any
        // of them completes as a file name.
        if (!c.fileOptions.isEmpty())
            out += QStringLiteral("            case \"$prev\" in %1) _filedir; return ;; esac\n")
                       .arg(c.fileOptions.join(QLatin1Char('|')));
        // Inside a command, "-" completes that command's options plus --help, and anything else
        // completes file names.
        out += QStringLiteral("            if [[ $cur == -* ]]; then\n"
                              "                COMPREPLY=($(compgen -W '%1' -- \"$cur\"))\n"
                              "            else\n"
                              "                _filedir\n"
                              "            fi\n"
                              "            ;;\n")
                   .arg(shellWords(c.options + QStringList{QStringLiteral("--help")}));
    }
    // The "&&" registers the completion only if the function definition succeeded.
    out += QStringLiteral("    esac\n} &&\n    complete -F %1 %2\n").arg(fn, program);
    return out;
}

} // namespace tavrex
