// mencoder.exe, flvmdi.exe and ffmpeg.exe from the program's folder, found
// on the search path and run on the command lines the photo view runs, on
// clips the build machine's ffmpeg makes; what they write is read by the
// build machine's ffprobe and by the tests' own FLV walk. And every way the
// view's "a .flv exists" test could be fooled: a refused or failed
// conversion leaves no .flv, a refused metadata run leaves the file as it was.
#include "platform/process/HiddenProcessWin.h"
#include "tests/converters/FlvTestSupport.h"
#include "tests/support/HostTools.h"
#include "tests/support/TestFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

const std::string& ProgramFolder()
{
    static const std::string folder = Backslashed(HostPath(VL_PROGRAM_FOLDER));
    return folder;
}

bool FileExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names in a folder.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return names;
}

struct SRun {
    bool started = false;
    DWORD exitCode = 0;
    std::string output;  // the error and the standard output
};

// Runs `commandLine` as the photo view does, with no application name, so
// the program is found by the system's search, and started again when the
// start failed for a reason that passes; its output is collected.
SRun RunLine(const std::string& commandLine, const char* application = nullptr)
{
    SRun run;
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0))
        return run;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    run.started = StartProcess(application, line.data(), TRUE, CREATE_NO_WINDOW, &startup, &process) != 0;
    ::CloseHandle(writeEnd);
    if (run.started) {
        char buffer[4096];
        DWORD read = 0;
        while (::ReadFile(readEnd, buffer, sizeof(buffer), &read, nullptr) && read > 0)
            run.output.append(buffer, read);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &run.exitCode);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(readEnd);
    return run;
}

// The photo view's three command lines.
std::string MencoderLine(const std::string& source, const std::string& flv)
{
    return "mencoder.exe \"" + source + "\" -o \"" + flv +
           "\" -of lavf -oac mp3lame -lameopts aq=7:vbr=2:q=3 -srate 22050 -ovc lavc -lavcopts "
           "vcodec=flv:vbitrate=350 -lavfopts i_certify_that_my_video_stream_does_not_use_b_frames";
}

std::string FlvmdiLine(const std::string& flv) { return "flvmdi.exe \"" + flv + "\" /x"; }

std::string FfmpegLine(const std::string& flv, const std::string& jpg)
{
    return "ffmpeg.exe -i \"" + flv + "\" -y -f image2 -t 0.001 \"" + jpg + "\"";
}

// The picture size and frame count of a file's first video stream.
struct SVideo {
    std::string width, height, frames;
};

SVideo ProbeVideo(const std::string& file)
{
    auto values = ProbeFile(file, {"-count_frames", "-select_streams", "v:0", "-show_entries",
                               "stream=width,height,nb_read_frames"});
    return {values["streams.stream.0.width"], values["streams.stream.0.height"],
            values["streams.stream.0.nb_read_frames"]};
}

class ConvertersProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ffmpeg.exe is cross-built with the set-up and copied beside the
        // program by the build; without it nothing here can convert.
        ASSERT_TRUE(FileExists(ProgramFolder() + "\\ffmpeg.exe"))
            << "ffmpeg.exe is missing from " << ProgramFolder()
            << ": the converters run the ffmpeg.exe beside them (the set-up cross-builds it into .deps)";
        ASSERT_TRUE(FileExists(ProgramFolder() + "\\mencoder.exe"));
        ASSERT_TRUE(FileExists(ProgramFolder() + "\\flvmdi.exe"));
        char old[32768] = {0};
        ::GetEnvironmentVariableA("PATH", old, sizeof(old));
        m_oldPath = old;
        ::SetEnvironmentVariableA("PATH", (ProgramFolder() + ";" + m_oldPath).c_str());
        // A blank in the folder's name: every path is quoted on the way.
        m_folder = m_temp.Path() + "\\clips and results";
        ASSERT_TRUE(::CreateDirectoryA(m_folder.c_str(), nullptr));
    }

    void TearDown() override { ::SetEnvironmentVariableA("PATH", m_oldPath.c_str()); }

    std::string InFolder(const std::string& name) const { return m_folder + "\\" + name; }

    CTempFolder m_temp;
    std::string m_folder;
    std::string m_oldPath;
};

TEST_F(ConvertersProgramTest, ConvertsClipsToFlashVideoWithAKeyFrameIndexAndAFramePicture)
{
    const struct {
        const char* name;
        std::vector<std::string> ffmpeg;  // the clip's codecs and container
        const char* size;
    } clips[] = {
        {"mjpeg.avi", {"-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le", "-ar", "44100", "-f", "avi"}, "240x176"},
        {"mpeg1.mpg", {"-c:v", "mpeg1video", "-q:v", "4", "-c:a", "mp2", "-ar", "32000", "-f", "mpeg"}, "400x224"},
    };
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip.name);
        const std::string folder = InFolder(clip.name) + " files";
        ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
        const std::string source = folder + "\\" + clip.name;
        const std::string flv = source + ".flv", jpg = source + ".jpg";
        // 11 s at 25 pictures a second: past mencoder's key frame interval
        // of 250 pictures, so that the index has more than the first.
        std::vector<std::string> make = {"-f", "lavfi", "-i",
                                         std::string("testsrc2=size=") + clip.size + ":rate=25:duration=11", "-f",
                                         "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=11"};
        make.insert(make.end(), clip.ffmpeg.begin(), clip.ffmpeg.end());
        make.push_back(UnixPathOf(source));
        ASSERT_TRUE(RunFfmpeg(make)) << "the build machine's ffmpeg could not make the clip";
        const SVideo sourceVideo = ProbeVideo(source);
        ASSERT_FALSE(sourceVideo.frames.empty());

        SRun run = RunLine(MencoderLine(source, flv));
        ASSERT_TRUE(run.started);
        ASSERT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_EQ(run.output, "");
        run = RunLine(FlvmdiLine(flv));
        ASSERT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_EQ(run.output, "");
        run = RunLine(FfmpegLine(flv, jpg));
        ASSERT_EQ(run.exitCode, 0u) << run.output;
        // Nothing else is left in the folder (no temporary files).
        std::vector<std::string> names = FolderNames(folder);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{clip.name, std::string(clip.name) + ".flv",
                                                   std::string(clip.name) + ".jpg"}));

        // FLV1 pictures of the clip's size and number, MP3 at 22050 Hz.
        auto streams = ProbeFile(flv, {"-count_frames", "-show_entries",
                                   "stream=codec_type,codec_name,sample_rate,width,height,nb_read_frames"});
        std::map<std::string, std::string> video, audio;
        for (int i = 0; i < 2; ++i) {
            const std::string prefix = "streams.stream." + std::to_string(i) + ".";
            auto& stream = streams[prefix + "codec_type"] == "video" ? video : audio;
            for (const char* key : {"codec_type", "codec_name", "sample_rate", "width", "height", "nb_read_frames"})
                stream[key] = streams[prefix + key];
        }
        EXPECT_EQ(video["codec_name"], "flv1");
        EXPECT_EQ(video["width"], sourceVideo.width);
        EXPECT_EQ(video["height"], sourceVideo.height);
        EXPECT_EQ(video["nb_read_frames"], sourceVideo.frames);
        EXPECT_EQ(audio["codec_type"], "audio");
        EXPECT_EQ(audio["codec_name"], "mp3");
        EXPECT_EQ(audio["sample_rate"], "22050");

        // The video packets: their bit rate, and their key frames where
        // the index says.
        auto packets = ProbeFile(flv, {"-select_streams", "v:0", "-show_entries", "packet=pts_time,pos,size,flags"});
        double bytes = 0;
        size_t count = 0;
        std::vector<double> keyTimes, keyPositions;
        for (;; ++count) {
            const std::string prefix = "packets.packet." + std::to_string(count) + ".";
            if (!packets.count(prefix + "size"))
                break;
            bytes += std::atof(packets[prefix + "size"].c_str());
            if (packets[prefix + "flags"].find('K') != std::string::npos) {
                keyTimes.push_back(std::atof(packets[prefix + "pts_time"].c_str()));
                keyPositions.push_back(std::atof(packets[prefix + "pos"].c_str()));
            }
        }
        ASSERT_EQ(std::to_string(count), sourceVideo.frames);
        const double bitRate = bytes * 8 / (count / 25.0);
        EXPECT_GT(bitRate, 350000 * 0.7);
        EXPECT_LT(bitRate, 350000 * 1.3);
        ASSERT_GE(keyTimes.size(), 2u) << "too few key frames to tell an index";

        const Bytes file = ReadFileBytes(flv);
        std::vector<SWalkedTag> tags;
        std::string error, name;
        ASSERT_TRUE(WalkTags(file, &tags, &error)) << error;
        ASSERT_FALSE(tags.empty());
        SAmfValue metadata;
        ASSERT_EQ(tags[0].type, 18);
        ASSERT_TRUE(ReadScriptPayload(tags[0].payload, &name, &metadata, &error)) << error;
        EXPECT_EQ(name, "onMetaData");
        int metadataTags = 0;
        for (const SWalkedTag& tag : tags)
            metadataTags += tag.type == 18 ? 1 : 0;
        EXPECT_EQ(metadataTags, 1);
        EXPECT_EQ(metadata.properties["filesize"].number, double(file.size()));
        EXPECT_EQ(metadata.properties["width"].number, std::atof(sourceVideo.width.c_str()));
        EXPECT_EQ(metadata.properties["height"].number, std::atof(sourceVideo.height.c_str()));
        EXPECT_NEAR(metadata.properties["framerate"].number, 25, 0.5);
        EXPECT_NEAR(metadata.properties["duration"].number, 11, 0.2);
        EXPECT_NEAR(metadata.properties["videodatarate"].number, 350, 350 * 0.3);
        ASSERT_TRUE(metadata.properties.count("keyframes"));
        EXPECT_EQ(Numbers(metadata.properties["keyframes"], "filepositions"), keyPositions);
        const std::vector<double> times = Numbers(metadata.properties["keyframes"], "times");
        ASSERT_EQ(times.size(), keyTimes.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], keyTimes[i], 1e-6);

        // The frame picture has the clip's size.
        const SVideo picture = ProbeVideo(jpg);
        EXPECT_EQ(picture.width, sourceVideo.width);
        EXPECT_EQ(picture.height, sourceVideo.height);
    }
}

TEST_F(ConvertersProgramTest, AConversionThatCannotBeDoneLeavesNoFlvAndSaysWhy)
{
    const std::string good = InFolder("good.avi");
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-c:v", "mjpeg", "-f",
                           "avi", UnixPathOf(good)}));
    const std::string damaged = InFolder("damaged.avi");
    std::mt19937 random(7);
    Bytes noise(64 * 1024);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    WriteFileBytes(damaged, noise);
    // mencoder.exe alone in a folder: no ffmpeg.exe beside it.
    const std::string lonely = m_temp.Path() + "\\lonely";
    ASSERT_TRUE(::CreateDirectoryA(lonely.c_str(), nullptr));
    ASSERT_TRUE(::CopyFileA((ProgramFolder() + "\\mencoder.exe").c_str(), (lonely + "\\mencoder.exe").c_str(), FALSE));

    const std::string flv = InFolder("out.flv");
    std::string badValue = MencoderLine(good, flv);
    badValue.replace(badValue.find("vbitrate=350"), 12, "vbitrate=fast");
    const struct {
        const char* what;
        std::string line;
        const char* reason;       // what the message must hold
        bool staleFlv;            // an old .flv is there before the run
        std::string application;  // empty: found on the search path
    } cases[] = {
        {"an unknown option", MencoderLine(good, flv) + " -ofps 30", "-ofps", false, ""},
        {"a value it does not understand", badValue, "fast", false, ""},
        {"a missing source", MencoderLine(InFolder("missing.avi"), flv), "missing.avi", false, ""},
        // ffmpeg's own words come through (it names the file and then what
        // is wrong); the old .flv would pass for this run's.
        {"a damaged clip", MencoderLine(damaged, flv), "damaged.avi: ", true, ""},
        {"no ffmpeg.exe beside mencoder.exe", MencoderLine(good, flv), "ffmpeg.exe", false, lonely + "\\mencoder.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.staleFlv)
            WriteTextFile(flv, "an old conversion");
        const SRun run = RunLine(c.line, c.application.empty() ? nullptr : c.application.c_str());
        ASSERT_TRUE(run.started);
        EXPECT_NE(run.exitCode, 0u);
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_FALSE(FileExists(flv));
        std::vector<std::string> names = FolderNames(m_folder);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"damaged.avi", "good.avi"})) << "a file was left behind";
    }
}

TEST_F(ConvertersProgramTest, FlvmdiLeavesAFileThatIsNotFlvAsItWas)
{
    // A whole FLV to cut and to take the signature of.
    const std::string source = InFolder("clip.avi"), flv = InFolder("clip.flv");
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-c:v", "mjpeg", "-f",
                           "avi", UnixPathOf(source)}));
    ASSERT_EQ(RunLine(MencoderLine(source, flv)).exitCode, 0u);
    const Bytes whole = ReadFileBytes(flv);
    ASSERT_GT(whole.size(), 100u);
    std::mt19937 random(11);
    Bytes noise(4096);
    for (uint8_t& byte : noise)
        byte = uint8_t(random());
    Bytes signedNoise = noise;
    std::copy(whole.begin(), whole.begin() + 13, signedNoise.begin());

    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"an empty file", {}},
        {"random bytes", noise},
        {"random bytes after an FLV header", signedNoise},
        {"an FLV cut inside its last tag", Bytes(whole.begin(), whole.end() - 7)},
        {"an FLV header cut short", Bytes(whole.begin(), whole.begin() + 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = InFolder("damaged.flv");
        WriteFileBytes(path, c.bytes);
        const SRun run = RunLine(FlvmdiLine(path));
        ASSERT_TRUE(run.started);
        EXPECT_NE(run.exitCode, 0u);
        EXPECT_NE(run.output.find("damaged.flv"), std::string::npos) << run.output;
        EXPECT_TRUE(ReadFileBytes(path) == c.bytes) << "the file changed";
        EXPECT_EQ(FolderNames(m_folder).size(), 3u) << "a file was left behind";
    }
    const SRun missing = RunLine(FlvmdiLine(InFolder("missing.flv")));
    EXPECT_NE(missing.exitCode, 0u);
    EXPECT_NE(missing.output.find("missing.flv"), std::string::npos) << missing.output;
    EXPECT_FALSE(FileExists(InFolder("missing.flv")));
}

}  // namespace
