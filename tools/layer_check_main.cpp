// Links one game folder's library whole against the folders below it and nothing else: a call
// from that folder up into a folder above it has no definition here, and the link fails.
int main() {
    return 0;
}
