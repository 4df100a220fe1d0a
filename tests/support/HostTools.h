// The build machine's own programs run from a Windows test under Wine (the
// tests make their MPEG clips and MP3 sound with ffmpeg), and the machine's
// path of a file the test wrote.
#pragma once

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
