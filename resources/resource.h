// Resource ids of Vellumar, shared by the resource script and the code.
#pragma once

#define IDR_MAINFRAME 128        // document template, main icon, frame menu
#define IDI_TRAYICON 128         // the notification-area icon
#define IDD_ABOUTBOX 100         // About box
#define IDC_ABOUT_VERSION 1117   // About box: program name and version
#define IDC_ABOUT_SITE 1118      // About box: the maker's web site link
#define IDD_CONFIRM 141          // confirmation with "don't ask again"
#define IDC_CONFIRM_NOMORE 1037    // confirmation: "don't ask again" check box
#define IDC_CONFIRM_TEXT 1038      // confirmation: the read-only message field
#define IDD_LOGIN_FORM 105       // the web tabs' login view
#define IDC_LOGIN_PICTURE 1089   // login view: the background picture
#define IDC_LOGIN_USER 1090      // login view: the user name
#define IDC_LOGIN_PASSWORD 1091  // login view: the password
#define IDC_LOGIN_REMEMBER 1092  // login view: remember me
#define IDD_ALBUM_TOOLSTRIP 106     // the album tool strip beside the album list
#define IDC_TOOLSTRIP_ALBUMMENU 1119   // tool strip: the album menu
#define IDC_TOOLSTRIP_SYNCH 1120       // tool strip: synchronise the web albums
#define IDC_TOOLSTRIP_WEBPAGE 1121     // tool strip: the album's web page
#define IDC_TOOLSTRIP_SLIDESHOW 1122   // tool strip: slide show
#define IDC_TOOLSTRIP_WALLPAPER 1123   // tool strip: add to the wallpaper set
#define IDD_FULLSCREEN_PICTURE 196  // a picture over the whole monitor
#define IDD_FULLSCREEN_BROWSER 182  // the show page over the whole screen
#define IDC_FULLSCREEN_BROWSER 1120 // show page: the browser control
#define IDC_FULLSCREEN_PICTURE 196  // full-screen picture: the picture box
#define IDD_SELECTALBUM 151         // the import's album picker
#define IDC_SELECTALBUM_NEW 1089       // album picker: new album
#define IDC_SELECTALBUM_CATEGORY 1090  // album picker: category combo box
#define IDC_SELECTALBUM_ALBUM 1091     // album picker: album combo box
#define IDC_SELECTALBUM_IMPORT 1058    // album picker: Import
#define IDC_SELECTALBUM_CATEGORY_LABEL 1092
#define IDC_SELECTALBUM_ALBUM_LABEL 1093
#define IDC_IMPORTFILE_INSERT 1201     // import file dialog: Insert
#define IDC_IMPORTFILE_CANCEL 1202     // import file dialog: Cancel
#define IDC_IMPORTFILE_SELECTALL 1203  // import file dialog: select all
#define IDD_SELECTCAMERA 193           // the camera picker
#define IDC_SELECTCAMERA_DEVICES 1196  // camera picker: the devices
#define IDC_SELECTCAMERA_OK 1195       // camera picker: OK
#define IDB_TREE_OPEN 178               // category tree: open branch
#define IDB_TREE_CATEGORY_SELECTED 179  // category tree: selected category
#define IDB_TREE_CLOSED 180             // category tree: closed branch
#define IDB_TREE_CATEGORY 181           // category tree: category
#define IDR_TRAYMENU 151         // the translated menu: tray and context pop-ups
#define IDR_MENUIMAGES 175       // toolbar and bitmap: pictures of the translated menu
#define IDC_CURSOR_HAND 172      // the hand cursor (ui/HandCursor.h loads it)
#define IDB_WALLPAPER_LOGO 184   // stamped on wallpapers made from received pictures
#define IDS_OLE_INIT_FAILED 100  // shown when OLE cannot be initialised

// Names of the library's default branch rows (string table), and the same
// names in English for the string table and for builds that have none.
#define IDS_BRANCH_ALL_TYPES 129
#define IDS_BRANCH_ALL_STARS 130
#define IDS_BRANCH_ALL_FRIENDS 131
#define IDS_BRANCH_TIME_ORDERED 132
#define BRANCH_TEXT_ALL_TYPES "All types"
#define BRANCH_TEXT_ALL_STARS "All stars"
#define BRANCH_TEXT_ALL_FRIENDS "All net-friends"
#define BRANCH_TEXT_TIME_ORDERED "Time ordered"

// The built-in files (type OWNER_DATA), written out when missing.
#define IDR_LANG_CHINESE 135     // Multi_ch.ini
#define IDR_LANG_ENGLISH 136     // Multi_eng.ini
#define IDR_SETTING_INI 137      // the default setting.ini

// The photo editor's four panels: each panel's dialog template, which is
// also its page id on the frame's page bar (the pages show IDR_MAINFRAME's
// icon).
#define IDD_EIDTPHOTO 186
#define IDD_EIDTPHOTO_EFFECT 187
#define IDD_EIDTPHOTO_NAMED 188
#define IDD_EIDTPHOTO_COLOR 189

// The photo editor's view (a form) and its controls; the panels' buttons
// are numbered in the panels' own classes.
#define IDD_ADVANCEEDITPHOTO 109
#define IDC_EDITPHOTO_UNDO 1153
#define IDC_EDITPHOTO_REDO 1154
#define IDC_EDITPHOTO_APPLY 1155
#define IDC_EDITPHOTO_SAVE 1156
#define IDC_EDITPHOTO_EXIT 1157
#define IDC_EDITPHOTO_NAMELABEL 1158
#define IDC_EDITPHOTO_NAME 1159
#define IDC_EDITPHOTO_PICTURE 1160
#define IDC_EDITPHOTO_SELECTSIGNATURE 1161
#define IDC_EDITPHOTO_CHANGESIGNATURE 1162
#define IDC_EDITPHOTO_TRACKEROK 1173
#define IDC_EDITPHOTO_TRACKERCANCEL 1174
#define IDC_EDITPHOTO_FRAME 1175

// The photo and video view of the album tabs (a form) and its controls.
#define IDD_SHOWIMAGE_FORM 103
#define IDC_PHOTO_EDITINFO 1008
#define IDC_PHOTO_DELETE 1009
#define IDC_PHOTO_TURNLEFT 1010
#define IDC_PHOTO_TURNRIGHT 1011
#define IDC_PHOTO_MIRROR 1012
#define IDC_PHOTO_FLIP 1013
#define IDC_PHOTO_BIGPHOTO 1014
#define IDC_PHOTO_FULLEDIT 1015
#define IDC_PHOTO_TOOLFRAME 1016
#define IDC_PHOTO_PICTURE 1087
#define IDC_PHOTO_FRAME 1088
#define IDC_PHOTO_SETWALLPAPER 1093
#define IDC_PHOTO_ADDWALLPAPER 1094
#define IDC_PHOTO_ONLINE 1095
#define IDC_PHOTO_CAPTION1 1096   // the ten captions 1096-1105
#define IDC_PHOTO_VALUE1 1106     // the ten values 1106-1115
#define IDC_PHOTO_NEXT 1186
#define IDC_PHOTO_PREVIOUS 1187
// The tool strip's icons.
#define IDI_PHOTO_EDIT 157
#define IDI_PHOTO_DELETE 158
#define IDI_PHOTO_FULLEDIT 159
#define IDI_PHOTO_MIRROR 160
#define IDI_PHOTO_TURNLEFT 161
#define IDI_PHOTO_TURNRIGHT 164
#define IDI_PHOTO_FULLSCREEN 165
#define IDI_PHOTO_FLIP 166
// The photo editor's page tabs' icons.
#define IDI_EDITPAGE_TURN 167
#define IDI_EDITPAGE_EFFECTS 168
#define IDI_EDITPAGE_SIGNATURE 169
#define IDI_EDITPAGE_COLOUR 170

// The photo editor's signature text dialog.
#define IDD_SIGNATURE 190
#define IDC_SIGNATURE_CLOSE 1170
#define IDC_SIGNATURE_TEXT 1171
#define IDC_SIGNATURE_TITLE 1172
#define IDC_SIGNATURE_SETFONT 1173
#define IDC_SIGNATURE_SAVE 1174

// Commands of the tray and help pop-ups.
#define ID_TRAY_OPEN 32779
#define ID_TRAY_SCREENSAVER 32781
#define ID_TRAY_DAILY 32782
#define ID_TRAY_TREASURE 32783
#define ID_TRAY_SEARCH 32784
#define ID_TRAY_OPTIONS 32786
#define ID_TRAY_QUIT 32787
#define ID_TRAY_STARS 32788
#define ID_HELP_ONLINE 32789
#define ID_HELP_UPDATE 32790
#define ID_HELP_ABOUT 32791

// Commands of the photo view's context menu ("Image").
#define ID_PHOTO_EDIT 32773
#define ID_PHOTO_DELETE 32774
#define ID_PHOTO_FULLSCREEN 32775
#define ID_PHOTO_SETDESKTOP 32776
#define ID_PHOTO_BROWSEONLINE 32777
#define ID_PHOTO_ADDWEBALBUM 32778
#define ID_PHOTO_ORDERPRINT 32819
#define ID_PHOTO_ORDERGIFT 32821
#define ID_PHOTO_SENDECARD 32822
#define ID_PHOTO_ADDWALLPAPER 32834
#define ID_PHOTO_FULLEDIT 32836

// Commands of the on-line options pop-up.
#define ID_ONLINE_ECARD 32807
#define ID_ONLINE_PRINT 32808
#define ID_ONLINE_GIFT 32809
#define ID_ONLINE_BROWSE 32810

// Commands of the album list's context menu ("Album") and its sort pop-up.
#define ID_ALBUM_ADD 32811
#define ID_ALBUM_DELETE 32812
#define ID_ALBUM_EDIT 32813
#define ID_ALBUM_MOVEPHOTOS 32815
#define ID_ALBUM_ADDWALLPAPER 32826
#define ID_ALBUM_SLIDESHOW 32827
#define ID_ALBUM_SORTNAME 32830
#define ID_ALBUM_SORTDATE 32831
#define ID_ALBUM_SORTSIZE 32832
#define ID_ALBUM_SORTCUSTOM 32833
#define ID_ALBUM_ADDWEB 32840

// Commands of the album tool strip's menu ("EditAlbum"); its Delete is
// ID_ALBUM_DELETE.
#define ID_EDITALBUM_EDIT 32816
#define ID_EDITALBUM_MOVEPHOTOS 32818
#define ID_EDITALBUM_ADD 32841
#define ID_EDITALBUM_ADDWEB 32843
#define ID_EDITALBUM_SORTNAME 32844
#define ID_EDITALBUM_SORTDATE 32845
#define ID_EDITALBUM_SORTSIZE 32846
#define ID_EDITALBUM_SORTCUSTOM 32847

// Commands of the video view's context menu ("Video").
#define ID_VIDEO_PROPERTIES 50001
#define ID_VIDEO_DELETE 50002
#define ID_VIDEO_FULLEDIT 50003
#define ID_VIDEO_BROWSEONLINE 50004
#define ID_VIDEO_ADDWEB 50005
#define ID_VIDEO_COMPRESS 50006

// The options sheet's five pages and their controls.
#define IDD_OPTIONS_ADVANCED 144
#define IDD_OPTIONS_NORMAL 145
#define IDD_OPTIONS_NETWORK 146
#define IDD_OPTIONS_SCREENSAVER 147
#define IDD_OPTIONS_DESKTOP 148
#define IDC_OPT_DATAFOLDER 1041      // advanced: the folder that holds the data folder (read-only)
#define IDC_OPT_BROWSE 1042          // advanced: choose another folder
#define IDC_OPT_TRAYICON 1043        // normal: icon in the notification area
#define IDC_OPT_TRAYMIN 1045         // normal: minimise into the tray
#define IDC_OPT_DAILY 1046           // normal: daily-page hot key on
#define IDC_OPT_WP 1047              // normal: wallpaper hot key on
#define IDC_OPT_SS 1048              // normal: screen-saver hot key on
#define IDC_OPT_DAILYKEY 1049        // normal: daily-page key letter
#define IDC_OPT_WPKEY 1050           // normal: wallpaper key letter
#define IDC_OPT_SSKEY 1052           // normal: screen-saver key letter
#define IDC_OPT_NEWASWP 1057         // network: a received picture becomes the wallpaper
#define IDC_OPT_NEWFULLSCREEN 1058   // network: a received picture is shown full screen
#define IDC_OPT_USEPROXY 1059        // network: proxy (never editable)
#define IDC_OPT_PROXYSERVER 1060
#define IDC_OPT_PROXYPORT 1061
#define IDC_OPT_SSUSEVL 1062         // screen saver: the program's saver is the system's
#define IDC_OPT_SSPASSWORD 1063
#define IDC_OPT_SSIDLE 1064          // minutes
#define IDC_OPT_SSPLAY 1065          // seconds a picture
#define IDC_OPT_SSIDLESPIN 1069
#define IDC_OPT_SSPLAYSPIN 1070
#define IDC_OPT_SSSHOWTITLE 1072
#define IDC_OPT_SSEFFECT 1074
#define IDC_OPT_SSEFFECTTIME 1075    // seconds
#define IDC_OPT_WPUSEVL 1079         // desktop: wallpaper rotation on
#define IDC_OPT_WPSHOWTITLE 1081     // desktop: hidden
#define IDC_OPT_WPPLAY 1082          // desktop: minutes a wallpaper
#define IDC_OPT_LANGUAGE 1086        // advanced: language list
#define IDC_OPT_TRAYCLOSE 1107       // normal: close into the tray
#define IDC_OPT_TASKICON 1108        // normal: hidden
#define IDC_OPT_SSEFFECTSPIN 1111
#define IDC_OPT_WPPLAYSPIN 1113
// The pages' labels.
#define IDC_OPT_HOTKEYS 1150
#define IDC_OPT_WPPLAYLABEL 1151
#define IDC_OPT_WPMINUTES 1152
#define IDC_OPT_SSIDLELABEL 1153
#define IDC_OPT_SSIDLEMINUTES 1154
#define IDC_OPT_SSPLAYLABEL 1155
#define IDC_OPT_SSPLAYSECONDS 1156
#define IDC_OPT_SSEFFECTSECONDS 1157
#define IDC_OPT_PROXYSERVERLABEL 1158
#define IDC_OPT_PROXYPORTLABEL 1159
#define IDC_OPT_DATAFOLDERLABEL 1160
#define IDC_OPT_LANGUAGELABEL 1161

// The album dialogs: the wallpaper album (133) and the photo or video album
// (134), with their captions (the title label) and submit/cancel buttons.
#define IDD_ALBUMDLG 133
#define IDC_ALBUMDLG_NAME 1002
#define IDC_ALBUMDLG_NOTES 1003
#define IDC_ALBUMDLG_CATEGORY 1004
#define IDC_ALBUMDLG_TITLE 1005
#define IDC_ALBUMDLG_SUBMIT 1022
#define IDC_ALBUMDLG_CANCEL 1023
#define IDC_ALBUMDLG_NAME_LABEL 1050
#define IDC_ALBUMDLG_CATEGORY_LABEL 1051
#define IDC_ALBUMDLG_NOTES_LABEL 1052
#define IDD_MYALBUMDLG 134
#define IDC_MYALBUM_TITLE 1006
#define IDC_MYALBUM_NAME 1007
#define IDC_MYALBUM_NOTES 1008
#define IDC_MYALBUM_KEYWORDS 1009
#define IDC_MYALBUM_CATEGORY 1010
#define IDC_MYALBUM_PLACE 1016
#define IDC_MYALBUM_DATE 1017
#define IDC_MYALBUM_PERSONS 1018
#define IDC_MYALBUM_SUBMIT 1037
#define IDC_MYALBUM_CANCEL 1038
#define IDC_MYALBUM_NAME_LABEL 1050
#define IDC_MYALBUM_CATEGORY_LABEL 1051
#define IDC_MYALBUM_DATE_LABEL 1052
#define IDC_MYALBUM_PLACE_LABEL 1053
#define IDC_MYALBUM_PERSONS_LABEL 1054
#define IDC_MYALBUM_KEYWORDS_LABEL 1055
#define IDC_MYALBUM_NOTES_LABEL 1056

// The photo properties dialog (135) and the photo dialog (137).
#define IDD_PHOTOINFODLG 135
#define IDC_PHOTOINFO_TITLE 1011
#define IDC_PHOTOINFO_NAME 1012
#define IDC_PHOTOINFO_NOTES 1013
#define IDC_PHOTOINFO_CATEGORY 1019
#define IDC_PHOTOINFO_ALBUM 1020
#define IDC_PHOTOINFO_NAME_LABEL 1050
#define IDC_PHOTOINFO_CATEGORY_LABEL 1051
#define IDC_PHOTOINFO_ALBUM_LABEL 1052
#define IDC_PHOTOINFO_NOTES_LABEL 1053
#define IDC_PHOTOINFO_SUBMIT 1054
#define IDC_PHOTOINFO_CANCEL 1055
#define IDD_MYPHOTODLG 137
#define IDC_MYPHOTO_TITLE 1024
#define IDC_MYPHOTO_NAME 1025
#define IDC_MYPHOTO_CATEGORY 1026
#define IDC_MYPHOTO_ALBUM 1027
#define IDC_MYPHOTO_NOTES 1029
#define IDC_MYPHOTO_DATE 1030
#define IDC_MYPHOTO_PLACE 1031
#define IDC_MYPHOTO_PERSONS 1032
#define IDC_MYPHOTO_KEYWORDS 1033
#define IDC_MYPHOTO_SCORE1 1034
#define IDC_MYPHOTO_SCORE2 1035
#define IDC_MYPHOTO_SCORE3 1036
#define IDC_MYPHOTO_SCORE4 1037
#define IDC_MYPHOTO_SCORE5 1038
#define IDC_MYPHOTO_SUBMIT 1048
#define IDC_MYPHOTO_CANCEL 1049
#define IDC_MYPHOTO_NAME_LABEL 1060
#define IDC_MYPHOTO_CATEGORY_LABEL 1061
#define IDC_MYPHOTO_ALBUM_LABEL 1062
#define IDC_MYPHOTO_DATE_LABEL 1063
#define IDC_MYPHOTO_PLACE_LABEL 1064
#define IDC_MYPHOTO_PERSONS_LABEL 1065
#define IDC_MYPHOTO_KEYWORDS_LABEL 1066
#define IDC_MYPHOTO_SCORE_LABEL 1067
#define IDC_MYPHOTO_NOTES_LABEL 1068

// The picture order bar (107) and the move-album bar (108), child forms
// of the main window's rows.
#define IDD_ORDERPIC_FORM 107
#define IDC_ORDERPIC_FINISH 1121
#define IDC_ORDERPIC_GOBACK 1122
#define IDC_ORDERPIC_TITLE 1123
#define IDC_ORDERPIC_NAME 1124
#define IDD_MOVEALBUM_FORM 108
#define IDC_MOVEALBUM_CATEGORYCOMBO 1086
#define IDC_MOVEALBUM_ALBUMCOMBO 1087
#define IDC_MOVEALBUM_CATEGORY_CAPTION 1125
#define IDC_MOVEALBUM_CATEGORY_NAME 1126
#define IDC_MOVEALBUM_ALBUM_CAPTION 1127
#define IDC_MOVEALBUM_ALBUM_NAME 1128
#define IDC_MOVEALBUM_SELECTALL 1129
#define IDC_MOVEALBUM_CATEGORYCOMBO_CAPTION 1130
#define IDC_MOVEALBUM_ALBUMCOMBO_CAPTION 1131
#define IDC_MOVEALBUM_FINISH 1132
#define IDC_MOVEALBUM_CANCEL 1133

// The video compression dialog
#define IDD_COMPRESSVIDEO 195
#define IDC_COMPRESSVIDEO_COMPRESSOR 1086
#define IDC_COMPRESSVIDEO_PROGRESS 1256
#define IDC_COMPRESSVIDEO_START 1257
#define IDC_COMPRESSVIDEO_DESCRIPTION 1258
#define IDC_COMPRESSVIDEO_HELP 1259
// The video editor's form (one stored video on editing timelines).
#define IDD_ADVANCEEDITVIDEO 113
#define IDC_EDITVIDEO_SAVE 1156
#define IDC_EDITVIDEO_EXIT 1133
#define IDC_EDITVIDEO_PLAY 1157
#define IDC_EDITVIDEO_PAUSE 1158
#define IDC_EDITVIDEO_STOP 1159
#define IDC_EDITVIDEO_PREVIEW 1160
#define IDC_EDITVIDEO_FIRSTVIDEO 1251
#define IDC_EDITVIDEO_SECONDVIDEO 1252
#define IDC_EDITVIDEO_ADDSECOND 1222
#define IDC_EDITVIDEO_JOIN 1221
#define IDC_EDITVIDEO_BROWSEPIP 1218
#define IDC_EDITVIDEO_BROWSESOUND 1217
#define IDC_EDITVIDEO_RECORD 1216
#define IDC_EDITVIDEO_STOPRECORD 1016
#define IDC_EDITVIDEO_MARKSOUND 1249
#define IDC_EDITVIDEO_MARKPIP 1246
#define IDC_EDITVIDEO_MARKCUTSTART 1223
#define IDC_EDITVIDEO_MARKCUTEND 1224
#define IDC_EDITVIDEO_INSERTSOUND 1241
#define IDC_EDITVIDEO_INSERTPIP 1240
#define IDC_EDITVIDEO_APPLYEFFECT 1220
#define IDC_EDITVIDEO_EFFECTS 1219
#define IDC_EDITVIDEO_TRANSITIONS 1087
#define IDC_EDITVIDEO_OPACITY 1207
#define IDC_EDITVIDEO_XRAY 1208
#define IDC_EDITVIDEO_GRAYSCALE 1209
#define IDC_EDITVIDEO_INVERT 1210
#define IDC_EDITVIDEO_MIRROR 1211
#define IDC_EDITVIDEO_ROTATION 1212
#define IDC_EDITVIDEO_PREVIEWGROUP 1199
#define IDC_EDITVIDEO_UPPERGROUP 1200
#define IDC_EDITVIDEO_LOWERGROUP 1201
#define IDC_EDITVIDEO_SCREEN 1202
#define IDC_EDITVIDEO_POSITION 1203
#define IDC_EDITVIDEO_SOUNDFILE 1205
#define IDC_EDITVIDEO_PIPFILE 1206
#define IDC_EDITVIDEO_SECONDFILE 1213
#define IDC_EDITVIDEO_CUTSTART 1214
#define IDC_EDITVIDEO_CUTEND 1215
#define IDC_EDITVIDEO_MASKNUM 1255
#define IDC_EDITVIDEO_FRAME 1260
