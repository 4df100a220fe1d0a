// The command the tests' application object handles itself (shared with
// the framework tests' resource script).
#pragma once

#define ID_CMD_APP 32803
