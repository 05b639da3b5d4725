#pragma once

#include "pages/textdecoder.h"

#include <QByteArray>
#include <QStringView>

// The bytes that decode to text in that code page; empty when some character has none.
QByteArray encodeText(QStringView text, TextEncoding encoding);
