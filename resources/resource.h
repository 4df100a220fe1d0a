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
#define IDD_FULLSCREEN_PICTURE 196  // a picture over the whole monitor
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
