// TEMPORARY STUB, replaced by the stand-in server.
int main() { return 0; }
