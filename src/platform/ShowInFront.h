#pragma once

class QWidget;

// Shows a window without making it modal and brings it in front of the others.
void showInFront(QWidget* window);
