#pragma once
// Helpers the two windows share.

class QCoreApplication;
class QLabel;
class QWidget;

// The caption of the program and of every message box it shows.
inline constexpr char ApplicationTitle[] = "Brisvane";

// Prepares what the windows need, once per program: registers the
// compiled-in pictures (the icon, the About picture; they live in a static
// library, whose registration the linker would otherwise drop) and names the
// stand-ins for the window font where the system lacks it.
void InitShell();

// Loads Qt's own Russian texts (the folder dialog, the buttons of message
// boxes) so that they speak the program's language. False when the
// translations are not installed; Qt then keeps its English.
bool InstallRussianTranslations(QCoreApplication& App);

// Labels take the size of their text: the designed size fits the designed
// font, and a stand-in font may be wider or taller.
// Resizes the label to its text, keeping its left and top edges.
void FitLabelToText(QLabel* Label);
// Resizes the label to its text and puts it above Field: same left edge,
// bottom Spacing pixels above the field's top.
void FitLabelAbove(QLabel* Label, const QWidget* Field, int Spacing = 3);
// Widens a control whose text does not fit its designed width.
void FitWidthToText(QWidget* Control);
