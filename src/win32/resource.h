#pragma once
// Resource identifiers of the Windows program, shared by brisvane.rc and the
// C++ code. The names after the prefix are those of the windows' layouts
// (Button1, LabeledEdit2, N5, Label14 ...).

// Windows, menu and pictures.
#define IDD_MainForm 100
#define IDD_LogoForm 101
#define IDR_MainMenu1 102
#define IDI_Application 103
#define IDR_Image1 104
#define IDD_PreviewForm 105
#define IDD_QuestionForm 106
#define IDR_Accelerators 107

// The main window's controls.
#define IDC_Button1 1001
#define IDC_LabeledEdit1Label 1002
#define IDC_LabeledEdit1 1003
#define IDC_LabeledEdit2Label 1004
#define IDC_LabeledEdit2 1005
#define IDC_StatusBar1 1006
#define IDC_ProgressBar1 1007
#define IDC_GroupBox1 1008
#define IDC_CheckBox1 1011
#define IDC_CheckBox2 1012
#define IDC_CheckBox3 1013
#define IDC_CheckBox4 1014
#define IDC_CheckBox5 1015
#define IDC_CheckBox6 1016
#define IDC_Button2 1017

// The main window's menu items that carry out a command.
#define IDM_N3 2003
#define IDM_N4 2004
#define IDM_N5 2005
#define IDM_N6 2006
#define IDM_N7 2007
// Help -> Language: Russian, English.
#define IDM_N9 2009
#define IDM_N10 2010
// File -> Preview, File -> Open the game folder, File -> Check the game.
#define IDM_N11 2011
#define IDM_N12 2012
#define IDM_N13 2013
#define IDM_N14 2014

// The About window's parts.
#define IDC_Label11 3011
#define IDC_Label15 3015
#define IDC_Label14 3014
#define IDC_Label1 3001
#define IDC_Image1 3020
#define IDC_Label2 3002
#define IDC_Label3 3003

// The preview window's parts (its button is IDOK).
#define IDC_Memo1 4001

// The question box's parts (its buttons are IDYES and IDNO).
#define IDC_QuestionIcon 5001
#define IDC_QuestionText 5002
