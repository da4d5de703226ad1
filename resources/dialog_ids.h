/* Control, command and bitmap ids shared by the dialog templates and the page code. Plain
   defines: the resource compiler reads this file too. */
#ifndef KX_RESOURCES_DIALOG_IDS_H
#define KX_RESOURCES_DIALOG_IDS_H

/* Controls */
#define IDC_NEXT 1001            /* OK, Next, Yes: the page's accepting button */
#define IDC_BACK_OUT 1003        /* Cancel */
#define IDC_TEXT_VIEW 1005       /* licence and readme text */
#define IDC_PROGRESS_BAR 1007
#define IDC_MAIN_TEXT 1009
#define IDC_STATUS 1011
#define IDC_BROWSE 1013
#define IDC_FOLDER 1015
#define IDC_LANGUAGES 1017
#define IDC_PASSWORD 1019
#define IDC_SIDE_BITMAP 1021
#define IDC_OPEN_DOCUMENT 1023
#define IDC_LAUNCH 1025
#define IDC_OPEN_LOG 1027
#define IDC_OPEN_FILE 1029
#define IDC_BANNER 1032
#define IDC_BANNER_TITLE 1034
#define IDC_BANNER_SUBTITLE 1035
#define IDC_SPACE_NEEDED 1036
#define IDC_SPACE_FREE 1037
#define IDC_PASSWORD_LABEL 1039
#define IDC_LINK 1040
#define IDC_WHITE_RECT 1042

/* Commands a page posts to itself, and the licence page's scroll timer */
#define IDM_UPDATE_SPACE 1038
#define IDM_TO_FRONT 1043
#define IDM_FOCUS_FIRST 1044
#define IDT_SCROLL_GATE 1045

/* Bitmaps */
#define IDB_SIDE 2
#define IDB_BANNER 3
#define IDB_BUTTON_OK 4
#define IDB_BUTTON_CANCEL 5
#define IDB_BUTTON_BROWSE 6
#define IDB_BUTTON_RETRY 7

#endif
