// TEMPORARY STUB, replaced by the RTF reader.
