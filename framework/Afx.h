// The framework as the program sees it: one header for every class.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/CString.h"
#include "framework/Object.h"
#include "framework/Geometry.h"
#include "framework/CmdTarget.h"
#include "framework/Wnd.h"
#include "framework/Gdi.h"
#include "framework/DC.h"
#include "framework/Menu.h"
#include "framework/Controls.h"
#include "framework/WinApp.h"
#include "framework/Document.h"
#include "framework/View.h"
#include "framework/FrameWnd.h"
#include "framework/ControlBar.h"
#include "framework/DocTemplate.h"
#include "framework/Dialog.h"
#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "framework/Collections.h"
#include "framework/File.h"
#include "framework/Time.h"
#include "framework/WaitCursor.h"
#include "framework/OccManager.h"
#include "framework/OleControlSite.h"
#include "framework/OleControlContainer.h"
