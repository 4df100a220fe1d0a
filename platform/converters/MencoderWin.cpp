// mencoder.exe: converts one clip to Flash video for the photo view's web
// upload (the command line is CMencoderOptions'). The conversion itself is
// ffmpeg's: the ffmpeg.exe beside this program runs with the matching
// arguments, hidden and without a console window, into a temporary file
// beside the output, which becomes the output only when ffmpeg succeeded.
// On any failure no output file is left and the reason, with ffmpeg's own
// words when it had some, goes to the error output.
#include "platform/converters/ConverterFilesWin.h"
#include "platform/converters/MencoderOptions.h"
#include "platform/process/HiddenProcessWin.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

const char kProgram[] = "mencoder";

bool IsFile(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int Run(const CMencoderOptions& options)
{
    if (!IsFile(options.Source()))
        return Report(kProgram, "cannot open the source clip \"" + options.Source() + "\"");
    const std::string ffmpeg = BesideThisProgram("ffmpeg.exe");
    if (!IsFile(ffmpeg))
        return Report(kProgram, "the converter \"" + ffmpeg + "\" is missing");
    std::string error;
    const std::string temp = MakeTempFileIn(FolderOf(options.Output()), &error);
    if (temp.empty())
        return Report(kProgram, error);
    DWORD exitCode = 1;
    std::string messages;
    const bool ran = RunHiddenProcess(ffmpeg, options.FfmpegArguments(temp), &exitCode, &messages, &error);
    if (ran && exitCode == 0 && MoveIntoPlace(temp, options.Output(), &error))
        return 0;
    ::DeleteFileA(temp.c_str());
    // The output is being replaced: an old one would pass for this run's.
    ::DeleteFileA(options.Output().c_str());
    if (!ran || exitCode == 0)
        return Report(kProgram, error);
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r'))
        messages.pop_back();
    std::string report =
        "cannot convert \"" + options.Source() + "\" (ffmpeg exit code " + std::to_string(exitCode) + ")";
    if (!messages.empty())
        report += ":\n" + messages;
    return Report(kProgram, report);
}

}  // namespace

int main(int argc, char** argv)
{
    CMencoderOptions options;
    if (!options.Parse(std::vector<std::string>(argv + 1, argv + argc)))
        return Report(kProgram, options.Error());
    return Run(options);
}
