#include "installer/LangText.h"

// The language tables come with the payload's settings; until a settings stream has filled
// them, every number lies outside the table.
String GetLangText(int) { return String(); }
