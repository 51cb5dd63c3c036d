#include "Application.h"
#include "Assets.h"
#include "Unit1Tulix.h"
#include "Unit2Tulix.h"

int main(int argc, char** argv) {
    platform::Application application(argc, argv);
    cb_init_assets();

    TForm1 Form1;
    auto* Form2 = new TForm2(&Form1); // owned by the main window, hidden until a picture is viewed
    Form2->SetPathSource([&Form1] { return Form1.FullPicturePath(); });
    Form1.SetViewer(Form2);
    Form1.show();
    return application.exec();
}
