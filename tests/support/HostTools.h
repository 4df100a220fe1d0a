// The build machine's own programs run from a Windows test under Wine (the
// tests make their MPEG clips and MP3 sound with ffmpeg and read clips with
// ffprobe), and the machine's path of a file the test wrote.
#pragma once

#include <map>
#include <string>
#include <vector>

// The host's path of a Windows path (under Wine, the Unix path of C:\...);
// empty where there is no host system below.
std::string UnixPathOf(const std::string& windowsPath);
// Runs the host program `program` (an absolute host path such as
// /usr/bin/ffmpeg) with `arguments`, each passed as one argument; true
// when it ran and exited with 0 within timeoutMs.
bool RunHostProgram(const std::string& program, const std::vector<std::string>& arguments, unsigned timeoutMs = 120000);
// ffmpeg with `arguments` between "-v error -y" and nothing else; Windows
// paths among them must be given through UnixPathOf.
bool RunFfmpeg(const std::vector<std::string>& arguments);
// The clip at the Windows path `clip` written by ffmpeg as an MPEG-1 program
// stream with MPEG audio at `mpeg`, as cameras and discs wrote them: 25
// pictures a second, its packs written as their pictures are due (Wine's
// splitter ends a stream early by as much as its packs run ahead). Grainy,
// as a camera's recording of a real scene: a light grain over every
// picture, each coded on its own at the finest step (large); else as small
// as the pictures allow at a high quality.
bool WriteMpegClip(const std::string& clip, const std::string& mpeg, bool grainy = false);
// ffprobe's findings on the Windows path `file` as "section.n.key" to value
// ("-of flat"), asked for with the ffprobe options `what`; a failure to
// read the file fails the running test and gives no values.
std::map<std::string, std::string> ProbeFile(const std::string& file, const std::vector<std::string>& what);
