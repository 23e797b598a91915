/*
 * Builds the bash and zsh completion scripts as text, filling one template per shell with names
 * from the given commands, the global options and the parameter catalogue. Lists are first turned
 * into shell words or case patterns, then put into the template in a single arg() call. When run,
 * either script walks the words before the cursor to find the command, then chooses what to offer
 * from the previous word, the command and the word being typed.
 */
#include "cli/ctl_completion.h"

#include "catalogue/param_catalogue.h"

#include <QStringList>

namespace {

// The commands whose arguments are files, and the options whose values are.
const QStringList kFileCommands = {QStringLiteral("backup"), QStringLiteral("restore"),
                                   QStringLiteral("diff")};
const QStringList kFileOptions = {QStringLiteral("--out"), QStringLiteral("--log"),
                                  QStringLiteral("--comm-log")};
const QStringList kParameterCommands = {QStringLiteral("read"), QStringLiteral("write")};

// An option named h and help gives "-h" and "--help": one letter gets one dash, a longer name two.
// With withValueOnly, switches are left out; an option counts as taking a value when its value
// name is not empty.
QStringList OptionNames(const QList<QCommandLineOption>& options, bool withValueOnly = false) {
    QStringList names;
    for (const QCommandLineOption& option : options) {
        if (withValueOnly && option.valueName().isEmpty())
            continue;
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    return names;
}

// The catalogue's parameters, as "029" and their names.
QList<std::pair<QString, QString>> Parameters() {
    Catalogue catalogue;
    BuildCatalogue(catalogue, QString());
    QList<std::pair<QString, QString>> parameters;
    // Slots without a definition or with a blank name are skipped, so the shell does not offer
    // them. Number 29 becomes "029", padded with zeros to three digits.
    for (int number = 0; number < Catalogue::kParamSlots; ++number)
        if (const ParamDef* param = catalogue.param(number); param && !param->Name.trimmed().isEmpty())
            parameters.append(
                {QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')), param->Name.trimmed()});
    return parameters;
}

// A text in single quotes for either shell.
QString Quoted(QString text) {
    // Nothing can be escaped inside single quotes, so each quote closes the text, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    text.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + text + u'\'';
}

// zsh's _describe takes "value:description"; a colon inside the value is escaped.
QString Described(QString value, const QString& description) {
    // Escaping comes before the join so that the separating colon stays bare: value a:b with
    // description c gives 'a\:b:c'.
    value.replace(u':', QStringLiteral("\\:"));
    return Quoted(value + u':' + description);
}

} // namespace

QString BashCompletion(const QList<CtlCommand>& commands, const QList<QCommandLineOption>& globals) {
    QStringList names;
    QString perCommand;
    // Options that take a value need a list of their own: in "--port COM5 read" the script must
    // step over COM5, or it would take it for the command.
    QStringList valueOptions = OptionNames(globals, true);
    for (const CtlCommand& command : commands) {
        names << command.name;
        // Each branch ends with its own line break, because %5 in the template has none after it.
        perCommand += QStringLiteral("        %1) options=%2 ;;\n")
                          .arg(command.name, Quoted(OptionNames(command.options).join(u' ')));
        valueOptions << OptionNames(command.options, true);
    }
    valueOptions.removeDuplicates();
    QStringList numbers;
    for (const auto& [number, name] : Parameters())
        numbers << number;

    // A percent sign followed by a digit is a placeholder, so the shell code itself must not
    // contain one. COMP_WORDS[0] is the tool, hence the loop starts at 1, and it stops before the
    // word being typed. At least one option must take a value, since an empty %3 would leave a
    // case branch without a pattern.
    QString script = QStringLiteral(
        "# bash completion for q7300ctl (made by: q7300ctl completion bash)\n"
        "_q7300ctl() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local commands=%1\n"
        "    local globals=%2\n"
        "    local command='' i\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            %3) ((i++)) ;;\n"
        "            -*) ;;\n"
        "            *) command=${COMP_WORDS[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    case $prev in\n"
        "        --port)\n"
        "            local map=${Q7300_PORT_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/Q7300View/ports}\n"
        "            COMPREPLY=($(compgen -W \"$(cd \"$map\" 2>/dev/null && ls -d COM* 2>/dev/null)\" -- "
        "\"$cur\"))\n"
        "            return ;;\n"
        "        %4)\n"
        "            COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        "            return ;;\n"
        "        --password)\n"
        "            COMPREPLY=(-)\n"
        "            return ;;\n"
        "    esac\n"
        "    if [[ -z $command ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$commands $globals\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    local options=''\n"
        "    case $command in\n"
        "%5"
        "    esac\n"
        "    if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$options $globals\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n"
        "        %6) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
        "        %7) COMPREPLY=($(compgen -W %8 -- \"$cur\")) ;;\n"
        "    esac\n"
        "}\n"
        "complete -F _q7300ctl q7300ctl\n");
    // The order here is the placeholder order. One call with all the texts replaces them in a
    // single pass, so a percent sign in an inserted name is not filled by a later text, as it
    // could be with chained calls.
    return script.arg(Quoted(names.join(u' ')), Quoted(OptionNames(globals).join(u' ')),
                      valueOptions.join(u'|'), kFileOptions.join(u'|'), perCommand, kFileCommands.join(u'|'),
                      kParameterCommands.join(u'|'), Quoted(numbers.join(u' ')));
}

QString ZshCompletion(const QList<CtlCommand>& commands, const QList<QCommandLineOption>& globals) {
    QStringList described;
    QString perCommand;
    for (const CtlCommand& command : commands) {
        described << QStringLiteral("        ") + Described(command.name, command.summary);
        QStringList options;
        for (const QString& option : OptionNames(command.options))
            options << Quoted(option);
        perCommand += QStringLiteral("        %1) options=(%2) ;;\n").arg(command.name, options.join(u' '));
    }
    QStringList parameters;
    for (const auto& [number, name] : Parameters())
        parameters << QStringLiteral("        ") + Described(number, name);
    QStringList globalNames;
    for (const QString& option : OptionNames(globals))
        globalNames << Quoted(option);

    // zsh counts words from 1, the tool being the first, so the search starts at 2. In COM*(N:t),
    // N makes a folder without ports give an empty list instead of an error, and t keeps only the
    // file name. The call on the last line is needed because zsh loads the file as the function's
    // body on first use: without it that first completion would only define the function.
    QString script = QStringLiteral(
        "#compdef q7300ctl\n"
        "# zsh completion for q7300ctl (made by: q7300ctl completion zsh)\n"
        "_q7300ctl() {\n"
        "    local -a commands parameters globals options\n"
        "    commands=(\n%1\n    )\n"
        "    parameters=(\n%2\n    )\n"
        "    globals=(%3)\n"
        "    local command='' i\n"
        "    for ((i = 2; i < CURRENT; i++)); do\n"
        "        case ${words[i]} in\n"
        "            %4) ((i++)) ;;\n"
        "            -*) ;;\n"
        "            *) command=${words[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    case ${words[CURRENT-1]} in\n"
        "        --port)\n"
        "            local map=${Q7300_PORT_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/Q7300View/ports}\n"
        "            local -a ports; ports=(${map}/COM*(N:t))\n"
        "            compadd -a ports\n"
        "            return ;;\n"
        "        %5) _files; return ;;\n"
        "        --password) compadd -- -; return ;;\n"
        "    esac\n"
        "    if [[ -z $command ]]; then\n"
        "        if [[ ${words[CURRENT]} == -* ]]; then compadd -a globals; else _describe command commands; "
        "fi\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n"
        "%6"
        "    esac\n"
        "    if [[ ${words[CURRENT]} == -* ]]; then\n"
        "        compadd -a options globals\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n"
        "        %7) _files ;;\n"
        "        %8) _describe parameter parameters ;;\n"
        "    esac\n"
        "}\n"
        "_q7300ctl \"$@\"\n");
    QStringList valueOptions = OptionNames(globals, true);
    for (const CtlCommand& command : commands)
        valueOptions << OptionNames(command.options, true);
    valueOptions.removeDuplicates();
    return script.arg(described.join(u'\n'), parameters.join(u'\n'), globalNames.join(u' '),
                      valueOptions.join(u'|'), kFileOptions.join(u'|'), perCommand, kFileCommands.join(u'|'),
                      kParameterCommands.join(u'|'));
}
