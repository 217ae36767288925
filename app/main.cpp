// The knifepath executable. The game scene arrives with the game's own code;
// until then a headless run plays the engine's hello scene.
int main() { return 0; }
