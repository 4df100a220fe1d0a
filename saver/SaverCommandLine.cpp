/*
 * Turns the raw command line into a saver mode with its window, or finds a COM registration switch
 * in it. Both parsers first step over the program's name; one then reads a letter and perhaps a
 * number, the other searches the rest of the line for a whole word. They keep no state, and a null
 * line gives the defaults.
 */
#include "saver/SaverCommandLine.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Past the program's name: a quoted name up to its closing quote, else up
// to the first blank.
const char* SkipProgramName(const char* text)
{
    if (*text == '"') {
        const char* end = std::strchr(text + 1, '"');
        // A quote that is not closed takes the whole line as the name, leaving no switch.
        return end ? end + 1 : text + std::strlen(text);
    }
    while (*text && !IsBlank(*text))
        ++text;
    return text;
}

// A window handle is a number the system prints in decimal; more digits
// than a pointer holds name no window.
bool ReadNumber(const char* text, uintptr_t* value)
{
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    uintptr_t number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        const uintptr_t digit = static_cast<uintptr_t>(*text - '0');
        // Tested before multiplying, since the overflow could not be seen afterwards. With 32-bit
        // pointers 4294967295 still passes; for 4294967296 the last digit 6 gives a limit of
        // 429496728, below the 429496729 read so far.
        if (number > (UINTPTR_MAX - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    *value = number;
    return true;
}
}  // namespace

SaverCommand ParseSaverCommandLine(const char* commandLine)
{
    SaverCommand command;
    if (!commandLine)
        return command;
    const char* text = SkipProgramName(commandLine);
    while (IsBlank(*text))
        ++text;
    if (*text == '-' || *text == '/')
        ++text;
    // No letter leaves the defaults: settings mode, letter 0 and no window.
    if (!*text)
        return command;
    command.letter = *text;
    // Only the first letter decides, in either case.
    switch (std::tolower(static_cast<unsigned char>(*text))) {
    case 'c':
        command.mode = SaverMode::Settings;
        break;
    case 'a':
        command.mode = SaverMode::PasswordChange;
        break;
    case 'p':
    case 'l':
        command.mode = SaverMode::Preview;
        break;
    case 's':
        command.mode = SaverMode::Show;
        return command;
    default:
        command.mode = SaverMode::Unknown;
        return command;
    }
    // "/p 1234" and "/p:1234" both give window 1234; "/c" alone leaves hasWindow false.
    ++text;
    while (IsBlank(*text) || *text == ':')
        ++text;
    command.hasWindow = ReadNumber(text, &command.window);
    if (!command.hasWindow)
        command.window = 0;
    return command;
}

ServerSwitch FindServerSwitch(const char* commandLine)
{
    if (!commandLine)
        return ServerSwitch::None;
    for (const char* text = SkipProgramName(commandLine); *text; ++text) {
        if (*text != '-' && *text != '/')
            continue;
        std::string word;
        // The word ends at a blank or the next switch sign and is compared whole, so "/REGSERVER"
        // matches and "/RegServerX" does not.
        for (const char* c = text + 1; *c && !IsBlank(*c) && *c != '-' && *c != '/'; ++c)
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        if (word == "unregserver")
            return ServerSwitch::Unregister;
        if (word == "regserver")
            return ServerSwitch::Register;
    }
    return ServerSwitch::None;
}
