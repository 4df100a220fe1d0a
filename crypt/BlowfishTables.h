#pragma once

#include <cstdint>

// Blowfish's initial P-array and S-boxes.
extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS[4][256];
