// The loopback vsftpd peer of the client tests, built into this suite as well.
#include "Infrastructure/RemoteFileSystem/VsftpdServer.cpp"
