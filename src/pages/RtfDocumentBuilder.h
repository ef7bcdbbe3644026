#pragma once

#include "platform/InputLimits.h"
#include "rtf/RtfDocument.h"

#include <cstddef>

class QTextDocument;
class QTextEdit;

// A text document costs hundreds of bytes per block and per formatted fragment, and laying out a
// paragraph takes time that grows with the square of its format changes. So a file made of nothing but
// paragraph marks or format switches is shown only up to these counts; within a paragraph, the text
// past its last allowed format change keeps that format.
inline constexpr int kMaxShownParagraphs = 50000;
inline constexpr int kMaxShownRuns = 200000;
inline constexpr std::size_t kMaxFormatsPerParagraph = 1000;

// Replaces the content of `target` with the paragraphs and runs of `source`, within the limits above.
void FillTextDocument(QTextDocument& target, const rtf::Document& source);

// A stream-in callback: copies up to `wanted` bytes into `buffer` and stores the count in `delivered`.
// Returns 0 to go on; delivering 0 bytes ends the stream, a non-zero return breaks it off.
using StreamInFunction = int (*)(void* cookie, char* buffer, long wanted, long* delivered);

// Pulls an RTF (or plain text) byte stream through `callback` piece by piece and shows it in `view`.
// A stream broken off midway shows what arrived before the break. A stream longer than `maxBytes` is not shown:
// false, and the view is left as it was.
bool StreamInRtf(QTextEdit& view, StreamInFunction callback, void* cookie,
                 std::size_t maxBytes = platform::kMaxHelpFileBytes);
