// Actions on a listed finding, utilities, documents and web links. Filled in with the whole window.
#include "app/Unit1.h"

void TForm1::PopupMenu1Popup() {}
void TForm1::OpenContainingFolder1Click() {}
void TForm1::ShowFileProperties1Click() {}
void TForm1::OpeninRegedit1Click() {}
void TForm1::RebootSystem1Click() {}
void TForm1::OpenChangelog1Click() {}
void TForm1::OpenEULA1Click() {}
void TForm1::Exit1Click() { ExitProcess(0); }
void TForm1::askManager1Click() {}
void TForm1::RegistryEditor1Click() {}
void TForm1::QuorvaneHomepage1Click() {}
void TForm1::About1Click() {}
void TForm1::Label3Click() {}
void TForm1::imgFacebookLikeClick() {}
void TForm1::imgTweetClick() {}
