// SqlText: formats an SQL text with SQLite's own printf, whose %q doubles
// single quotes inside a text value and %Q also adds the quotes (or NULL).
// Every SQL text that carries a name, a path or any other outside text is
// built with it, so "O'Brien" or "100%" is stored exactly as given.
#pragma once

#include "framework/CString.h"

CString SqlText(const char* format, ...);
