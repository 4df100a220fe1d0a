// CResourceException and AfxThrowResourceException: the framework's word
// for a window or other system resource it could not make. Thrown where a
// caller has no failure result to hand on; the window procedure's boundary
// catches it and the application reports it.
#pragma once

class CResourceException {};

[[noreturn]] inline void AfxThrowResourceException()
{
    throw CResourceException();
}
