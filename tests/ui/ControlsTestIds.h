// Resource ids of the toolkit's control tests.
#pragma once

#define IDD_LAYOUT_TEST 5001
#define IDC_LAYOUT_NAME 5101
#define IDC_LAYOUT_NOTES 5102
