// The previewer's entry; its renderers are under construction.
int main() { return 0; }
