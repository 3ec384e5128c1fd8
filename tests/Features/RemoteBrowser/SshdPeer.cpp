// The loopback OpenSSH peer of the client tests, built into this suite as well.
#include "Infrastructure/RemoteFileSystem/SshdTestServer.cpp"
