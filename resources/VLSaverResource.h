// Resource ids of the screen saver, VLSaver.scr (VLSaver.rc). The language
// files it writes out share the program's ids (resource.h).
#pragma once

#define IDS_SAVER_PREVIEW 104     // caption of the preview window
#define IDR_SAVER_REGISTRY 105    // the COM module's registry script
#define IDI_SAVER 128             // the saver's icon
#define IDD_SAVER_SHOW 134        // the show: a child of the saver window
#define IDD_SAVER_CONFIG 136      // the settings dialog

#define IDC_SAVER_BROWSER 1003    // the show's browser control
#define IDC_SAVER_SHOW 1004       // the show the program draws itself
#define IDC_SAVER_IDLE 1005
#define IDC_SAVER_IDLESPIN 1006
#define IDC_SAVER_PASSWORD 1007
#define IDC_SAVER_PLAY 1008
#define IDC_SAVER_PLAYSPIN 1009
#define IDC_SAVER_EFFECTSPIN 1010
#define IDC_SAVER_SHOWTITLE 1011
#define IDC_SAVER_EFFECT 1012
#define IDC_SAVER_EFFECTTIME 1013
#define IDC_SAVER_EFFECTLABEL 1015
#define IDC_SAVER_IDLELABEL 1016
#define IDC_SAVER_IDLEUNIT 1017
#define IDC_SAVER_PLAYLABEL 1018
#define IDC_SAVER_PLAYUNIT 1019
#define IDC_SAVER_EFFECTUNIT 1020
#define IDC_SAVER_BASICGROUP 1021
#define IDC_SAVER_EFFECTGROUP 1022
