#pragma once

#include "rtf/RtfDocument.h"

class QTextDocument;
class QTextEdit;

// Replaces the content of `target` with the paragraphs and runs of `source`.
void FillTextDocument(QTextDocument& target, const rtf::Document& source);

// A stream-in callback: copies up to `wanted` bytes into `buffer` and stores the count in `delivered`.
// Returns 0 to go on; delivering 0 bytes ends the stream, a non-zero return breaks it off.
using StreamInFunction = int (*)(void* cookie, char* buffer, long wanted, long* delivered);

// Pulls an RTF (or plain text) byte stream through `callback` piece by piece and shows it in `view`.
// A stream broken off midway shows what arrived before the break.
void StreamInRtf(QTextEdit& view, StreamInFunction callback, void* cookie);
